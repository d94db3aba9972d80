/*
 * Runs a single-threaded event loop that imitates a device with a serial port and a bootloader
 * drive. run() sets the starting state for the chosen fault, then step() waits on the descriptors
 * and acts on what arrived. A 1200 baud request leads from checkSpeed() to dropPort(), whose timer
 * calls showDrive(); a verified image reaches takeImage(), whose timers remove the drive and
 * reopen the port. lineState guards the serial half of this cycle, and the delays are timers, so
 * the loop keeps serving its descriptors meanwhile.
 */
#include "Instrument.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <sys/signalfd.h>
#include <unistd.h>

using SteadyClock = std::chrono::steady_clock;

namespace
{
    // How long the host may keep the port open after the request before it counts as closed.
    constexpr auto closeWait = std::chrono::milliseconds (1000);
}

Instrument::Instrument (const Options& optionsToUse, const EventLog& eventLog, HostPort& hostPort, HostDrive& hostDrive,
                        uf2::Flash reference, std::size_t referenceSize, LineCodings* lineCodings)
    : options (optionsToUse),
      events (eventLog),
      port (hostPort),
      drive (hostDrive),
      codings (lineCodings),
      intake (eventLog, optionsToUse.work, std::move (reference), referenceSize, [this] { return takeImage(); })
{
}

void Instrument::run (int signalFd)
{
    events.add ("started, fault " + std::string (nameOf (options.fault)));
    drive.removeLeftovers();
    port.removeLeftovers();

    if (options.fault == Fault::absent)
    {
        port.hide();
        events.add ("absent: no port, not listed");
    }
    else if (options.fault == Fault::alreadyBoot)
    {
        port.hide();
        showDrive();
    }
    else
    {
        enterNormalMode();
    }

    events.add ("ready");

    while (! stopping)
        step (signalFd);

    shutDown();
}

void Instrument::enterNormalMode()
{
    const auto device = line.open();
    // The tty is registered before the host is shown the port, so that settings made right after
    // show() are matched to it.
    if (codings != nullptr)
        codings->deviceAppeared (device);
    port.show (device);
    lineState = Line::open;
    events.add ("normal mode: " + options.port + " on " + device + ", listed");
}

void Instrument::dropPort (const std::string& how)
{
    port.hide();
    line.close();
    lineState = Line::none;
    events.add ("port gone (" + how + "), not listed");

    const bool late = options.fault == Fault::lateDrive;
    const int shownAfterMs = late ? options.lateDelayMs : options.bootDelayMs;
    // The delay is shortened by the time show() takes: with 1500 ms wanted and 400 ms measured,
    // the timer runs for 1100 ms. A show() slower than the wanted delay gives 0, not a negative
    // value.
    timers.after (std::max (0, shownAfterMs - drive.showTakesMs()), [this] { showDrive(); });
}

void Instrument::checkSpeed()
{
    if (! requestArrived())
        return;

    if (options.fault == Fault::ignoreRequest || (options.fault == Fault::ignoreFirstRequest && ! ignoredOnce))
    {
        ignoredOnce = true;
        events.add ("port opened at 1200 baud, request ignored");

        // The line stays at 1200 baud; a Linux host's driver then sends nothing for another 1200.
        if (codings == nullptr)
            timers.after (300, [this] {
                if (lineState == Line::open)
                    line.resetSpeed();
            });
        return;
    }

    events.add ("port opened at 1200 baud");

    // The host is still inside its settings calls: let go of our end and wait until it has
    // closed the port.
    line.letGo();
    lineState = Line::closing;
    closingSince = SteadyClock::now();
}

bool Instrument::requestArrived()
{
    if (codings == nullptr)
        return line.speedBecame1200();

    // The loop runs to the end even after a 1200, so that every speed is logged; 1200 followed by
    // 9600 in one batch still counts as a request.
    bool request = false;
    for (const int baud : codings->take (true))
    {
        events.add ("line coding " + std::to_string (baud) + " baud");
        request = request || baud == 1200;
    }
    return request;
}

void Instrument::showDrive()
{
    // Watching begins before the host is shown the drive, so its first write is not missed.
    intake.watch (drive.prepare());

    if (drive.show())
        driveShown = true;
    else
        intake.unwatch();
}

void Instrument::removeDrive()
{
    intake.unwatch();
    drive.hide();
    driveShown = false;
    events.add ("drive removed");
}

bool Instrument::takeImage()
{
    if (options.fault == Fault::driveStays)
    {
        events.add ("drive stays (fault drive-stays)");
        return false;
    }

    // This is called from within intake.drain(), so the removal is left to a timer. The return
    // delay starts only once the drive is gone: with 500 and 2000 ms, the port is back about 2500
    // ms after the image.
    timers.after (options.removeDelayMs, [this] {
        removeDrive();
        timers.after (options.returnDelayMs, [this] {
            enterNormalMode();
            events.add ("back in normal mode");
        });
    });
    return true;
}

void Instrument::step (int signalFd)
{
    // poll() ignores a negative descriptor, which keeps the slots fixed when there are no codings.
    // The line comes last so that a count of 3 leaves it out.
    pollfd fds[4] = { { signalFd, POLLIN, 0 },
                      { intake.fd(), POLLIN, 0 },
                      { codings != nullptr ? codings->fd() : -1, POLLIN, 0 },
                      { line.fd(), POLLIN, 0 } };
    const nfds_t count = line.isOpen() ? 4 : 3;

    // Packet mode reports settings changes at once; the short timeout is a fallback should the
    // host clear EXTPROC.
    const int timeout = timers.timeout (line.isOpen() && codings == nullptr ? 2 : -1);

    if (poll (fds, count, timeout) < 0 && errno != EINTR)
        throw std::runtime_error ("poll: " + std::string (std::strerror (errno)));

    if ((fds[0].revents & POLLIN) != 0)
    {
        signalfd_siginfo info {};
        [[maybe_unused]] const auto n = ::read (signalFd, &info, sizeof (info));
        events.add ("signal " + std::to_string (info.ssi_signo) + ", stopping");
        stopping = true;
        return;
    }

    if ((fds[1].revents & POLLIN) != 0)
        intake.drain();

    if (count == 4 && fds[3].revents != 0 && line.drain (fds[3].revents) && lineState == Line::closing)
        dropPort ("closed by the host");

    // Codings that arrive while the port is not open are read and discarded; otherwise they would
    // keep waking poll() and could pass for a request later.
    if (lineState == Line::open)
        checkSpeed();
    else if (codings != nullptr)
        codings->take (false);

    if (lineState == Line::closing && SteadyClock::now() - closingSince > closeWait)
        dropPort ("still held by the host after 1 s");

    timers.runDue();
}

void Instrument::shutDown()
{
    if (driveShown)
        removeDrive();
    drive.removeLeftovers();

    port.hide();
    line.close();
    events.add ("stopped");
}

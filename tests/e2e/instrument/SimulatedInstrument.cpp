// Plays the instrument for the updater running under Wine, on the prefix named by WINEPREFIX:
// a USB serial port (a pseudo-terminal linked as COMn, listed by the pnputil stand-in while
// the state file says "connected") that restarts into a UF2 bootloader when opened at 1200
// baud, the bootloader's drive (a folder that Wine's mount manager maps to a removable drive
// letter), and the bootloader taking a written image and restarting. Every event goes to
// events.log in the work folder, one line each: "<Unix time in ms> <what happened>".
//
//   simulated-instrument [options] <work folder> <reference .uf2>
//     --fault none|ignore-request|late-drive|drive-stays|absent|already-boot
//     --helper <wine-drive.exe>   the drive-letter helper, run with $WINE (default wine64)
//     --port COM5  --drive E  --serial <text>
//     --boot-delay-ms N  --late-delay-ms N  --remove-delay-ms N  --return-delay-ms N

#include "Uf2Image.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

namespace
{
    struct Options
    {
        std::string fault = "none";
        std::string port = "COM5";
        char drive = 'E';
        std::string serial = "RX47-0A1B2C3D";
        std::string helper;
        std::string wine;
        int bootDelayMs = 850;     // from the host closing the port to the helper's call: the drive
                                   // shows near 1.0 s, between the first two lookups (0.5 and 1.5 s)
        int lateDelayMs = 3850;    // shows near 4.0 s, between the fourth and fifth lookups
        int removeDelayMs = 1400;  // from the image's last byte: gone near 1.5 s, between the
                                   // looks at 1 and 2 s after the write
        int returnDelayMs = 500;   // restarted firmware enumerating again
        fs::path work, reference;
    };

    const char* const faults[] = { "none", "ignore-request", "late-drive", "drive-stays", "absent", "already-boot" };

    [[noreturn]] void usage (const std::string& problem)
    {
        std::cerr << "simulated-instrument: " << problem << "\n"
                     "usage: simulated-instrument [--fault none|ignore-request|late-drive|drive-stays|absent|already-boot]\n"
                     "         [--helper wine-drive.exe] [--port COM5] [--drive E] [--serial text]\n"
                     "         [--boot-delay-ms N] [--late-delay-ms N] [--remove-delay-ms N] [--return-delay-ms N]\n"
                     "         <work folder> <reference .uf2>\n";
        std::exit (2);
    }

    Options parse (int argc, char** argv)
    {
        Options options;
        std::vector<std::string> positional;

        for (int i = 1; i < argc; ++i)
        {
            const std::string arg = argv[i];

            if (arg.rfind ("--", 0) != 0)
            {
                positional.push_back (arg);
                continue;
            }

            if (i + 1 >= argc)
                usage (arg + " needs a value");

            const std::string value = argv[++i];
            const auto number = [&]
            {
                char* end = nullptr;
                const long n = std::strtol (value.c_str(), &end, 10);
                if (value.empty() || *end != 0 || n < 0 || n > 60000)
                    usage (arg + " takes milliseconds, 0 to 60000");
                return static_cast<int> (n);
            };

            if (arg == "--fault")                 options.fault = value;
            else if (arg == "--helper")           options.helper = value;
            else if (arg == "--port")             options.port = value;
            else if (arg == "--serial")           options.serial = value;
            else if (arg == "--drive" && value.size() == 1 && std::isalpha (static_cast<unsigned char> (value[0])))
                options.drive = static_cast<char> (std::toupper (static_cast<unsigned char> (value[0])));
            else if (arg == "--boot-delay-ms")    options.bootDelayMs = number();
            else if (arg == "--late-delay-ms")    options.lateDelayMs = number();
            else if (arg == "--remove-delay-ms")  options.removeDelayMs = number();
            else if (arg == "--return-delay-ms")  options.returnDelayMs = number();
            else usage ("unknown option " + arg + " " + value);
        }

        if (positional.size() != 2)
            usage ("expected a work folder and a reference image");

        if (std::find (std::begin (faults), std::end (faults), options.fault) == std::end (faults))
            usage ("unknown fault " + options.fault);

        options.work = fs::absolute (positional[0]).lexically_normal();
        options.reference = positional[1];

        const char* wine = std::getenv ("WINE");
        options.wine = wine != nullptr && *wine != 0 ? wine : "/usr/lib/wine/wine64";

        if (options.helper.empty())
            options.helper = (fs::path (argv[0]).parent_path() / "wine-drive.exe").string();

        return options;
    }

    std::vector<std::uint8_t> readAll (const fs::path& path)
    {
        std::ifstream in (path, std::ios::binary);
        return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    }

    std::string lower (std::string text)
    {
        for (auto& c : text)
            c = static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
        return text;
    }

    class Instrument
    {
    public:
        Instrument (Options optionsToUse, uf2::Flash referenceFlash, std::size_t referenceBytes)
            : options (std::move (optionsToUse)),
              reference (std::move (referenceFlash)),
              referenceSize (referenceBytes)
        {
            const char* prefix = std::getenv ("WINEPREFIX");
            if (prefix == nullptr || ! fs::is_directory (fs::path (prefix) / "dosdevices"))
                throw std::runtime_error ("WINEPREFIX must name a Wine prefix");

            dosdevices = fs::path (prefix) / "dosdevices";
            portLink = dosdevices / lower (options.port);
            driveLink = dosdevices / (lower (std::string (1, options.drive)) + ":");
            driveFolder = options.work / ("drive-" + lower (std::string (1, options.drive)));
            stateFile = options.work / "state";

            logFd = ::open ((options.work / "events.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (logFd < 0)
                throw std::runtime_error ("cannot open events.log: " + std::string (std::strerror (errno)));

            inotifyFd = inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
            if (inotifyFd < 0)
                throw std::runtime_error ("inotify: " + std::string (std::strerror (errno)));
        }

        int run (int signalFd)
        {
            log ("started, fault " + options.fault);
            removeLeftovers();

            if (options.fault == "absent")
            {
                writeState (false);
                log ("absent: no port, not listed");
            }
            else if (options.fault == "already-boot")
            {
                writeState (false);
                showDrive();
            }
            else
            {
                enterNormalMode();
            }

            log ("ready");

            while (! stopping)
                step (signalFd);

            shutDown();
            return 0;
        }

    private:
        enum class Port { none, open, closing };

        Options options;
        uf2::Flash reference;
        std::size_t referenceSize;
        fs::path dosdevices, portLink, driveLink, driveFolder, stateFile;
        int logFd = -1, inotifyFd = -1, watch = -1;
        int master = -1, slave = -1;
        Port port = Port::none;
        speed_t lastSpeed = B0;
        SteadyClock::time_point closingSince;
        bool driveShown = false, imageAccepted = false, stopping = false;
        off_t takenSize = -1;
        int imagesTaken = 0;

        struct Timer { SteadyClock::time_point due; std::function<void()> action; };
        std::vector<Timer> timers;

        static constexpr int closeWaitMs = 1000;

        void log (const std::string& text)
        {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (
                                std::chrono::system_clock::now().time_since_epoch()).count();
            const auto line = std::to_string (ms) + " " + text + "\n";
            [[maybe_unused]] const auto written = ::write (logFd, line.data(), line.size());
        }

        void after (int ms, std::function<void()> action)
        {
            timers.push_back ({ SteadyClock::now() + std::chrono::milliseconds (ms), std::move (action) });
        }

        void writeState (bool connected)
        {
            const auto temporary = stateFile.string() + ".new";
            {
                std::ofstream out (temporary, std::ios::trunc);
                if (connected)
                    out << "connected " << options.port << " " << options.serial << "\n";
                else
                    out << "absent\n";
            }
            fs::rename (temporary, stateFile);
        }

        // Mount manager changes go through the project's helper under Wine; each call is one
        // short Wine process on the caller's persistent server.
        bool helper (const std::vector<std::string>& args)
        {
            std::vector<std::string> words { options.wine, options.helper };
            words.insert (words.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& w : words)
                argv.push_back (w.data());
            argv.push_back (nullptr);

            const auto output = (options.work / "helper.log").string();
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_addopen (&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            posix_spawn_file_actions_adddup2 (&actions, 1, 2);

            // The child must not inherit the blocked termination signals.
            posix_spawnattr_t attributes;
            posix_spawnattr_init (&attributes);
            sigset_t none;
            sigemptyset (&none);
            posix_spawnattr_setsigmask (&attributes, &none);
            posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK);

            pid_t pid = -1;
            const int error = posix_spawn (&pid, argv[0], &actions, &attributes, argv.data(), environ);
            posix_spawn_file_actions_destroy (&actions);
            posix_spawnattr_destroy (&attributes);

            if (error != 0)
            {
                log ("drive helper could not start: " + std::string (std::strerror (error)));
                return false;
            }

            int status = 0;
            while (waitpid (pid, &status, 0) < 0 && errno == EINTR) {}

            if (WIFEXITED (status) && WEXITSTATUS (status) == 0)
                return true;

            log ("drive helper failed: " + words[2] + ", status " + std::to_string (status));
            return false;
        }

        void removeLeftovers()
        {
            std::error_code ignored;

            if (fs::is_symlink (driveLink, ignored))
            {
                helper ({ "del", std::string (1, options.drive) });
                fs::remove (driveLink, ignored);
            }

            if (fs::is_symlink (portLink, ignored))
                fs::remove (portLink, ignored);

            fs::remove_all (driveFolder, ignored);
        }

        // Normal mode -----------------------------------------------------------------------

        void enterNormalMode()
        {
            master = posix_openpt (O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (master < 0 || grantpt (master) != 0 || unlockpt (master) != 0)
                throw std::runtime_error ("pseudo-terminal: " + std::string (std::strerror (errno)));

            const std::string slavePath = ptsname (master);

            // Held open so that the master does not report a hang-up whenever the host closes
            // the port.
            slave = ::open (slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (slave < 0)
                throw std::runtime_error ("cannot open " + slavePath);

            // A CDC device's line coding starts at 9600 8N1; EXTPROC with packet mode makes every
            // settings change wake the master.
            termios settings {};
            tcgetattr (slave, &settings);
            cfmakeraw (&settings);
            settings.c_lflag |= EXTPROC;
            cfsetispeed (&settings, B9600);
            cfsetospeed (&settings, B9600);
            tcsetattr (slave, TCSANOW, &settings);
            lastSpeed = B9600;

            int on = 1;
            ioctl (master, TIOCPKT, &on);

            // Made while the server runs: the mount manager recreates comN links only at start-up.
            const auto temporary = portLink.string() + ".new";
            std::error_code ignored;
            fs::remove (temporary, ignored);
            fs::create_symlink (slavePath, temporary);
            fs::rename (temporary, portLink);

            port = Port::open;
            writeState (true);
            log ("normal mode: " + options.port + " on " + slavePath + ", listed");
        }

        void dropPort (const std::string& how)
        {
            std::error_code ignored;
            fs::remove (portLink, ignored);
            writeState (false);

            if (slave >= 0)  ::close (slave);
            if (master >= 0) ::close (master);
            slave = master = -1;
            port = Port::none;

            log ("port gone (" + how + "), not listed");

            const bool late = options.fault == "late-drive";
            after (late ? options.lateDelayMs : options.bootDelayMs, [this] { showDrive(); });
        }

        void drainMaster (short revents)
        {
            char buffer[512];
            while (::read (master, buffer, sizeof (buffer)) > 0) {}

            if (port == Port::closing && (revents & POLLHUP) != 0)
                dropPort ("closed by the host");
        }

        void checkSpeed()
        {
            termios settings {};
            if (tcgetattr (master, &settings) != 0)
                return;

            const auto speed = cfgetospeed (&settings);
            const bool becameBootRequest = speed == B1200 && lastSpeed != B1200;
            lastSpeed = speed;

            if (! becameBootRequest || port != Port::open)
                return;

            if (options.fault == "ignore-request")
            {
                log ("port opened at 1200 baud, request ignored");

                // The speed outlives the host's handle; put it back so that the next request is
                // a change again.
                after (300, [this]
                {
                    if (port != Port::open)
                        return;
                    termios s {};
                    tcgetattr (master, &s);
                    cfsetispeed (&s, B9600);
                    cfsetospeed (&s, B9600);
                    tcsetattr (master, TCSANOW, &s);
                    lastSpeed = B9600;
                });
                return;
            }

            log ("port opened at 1200 baud");

            // The host is still inside its settings calls: let go of our end and wait until it
            // has closed the port, which the master sees as a hang-up.
            ::close (slave);
            slave = -1;
            port = Port::closing;
            closingSince = SteadyClock::now();
        }

        // Boot drive ------------------------------------------------------------------------

        void showDrive()
        {
            std::error_code ignored;
            fs::remove_all (driveFolder, ignored);
            fs::create_directories (driveFolder);
            {
                std::ofstream info (driveFolder / "INFO_UF2.TXT", std::ios::binary);
                info << "UF2 Bootloader v3.0\nModel: Raspberry Pi RP2\nBoard-ID: RPI-RP2\n";
            }

            watch = inotify_add_watch (inotifyFd, driveFolder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
            imageAccepted = false;
            takenSize = -1;

            const auto started = SteadyClock::now();
            if (! helper ({ "add", std::string (1, options.drive), driveFolder.string() }))
                return;

            driveShown = true;
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds> (SteadyClock::now() - started).count();
            log ("drive shown: " + std::string (1, options.drive) + ": on " + driveFolder.string()
                 + " (mount manager call " + std::to_string (took) + " ms)");
        }

        void removeDrive()
        {
            if (watch >= 0)
                inotify_rm_watch (inotifyFd, watch);
            watch = -1;

            helper ({ "del", std::string (1, options.drive) });
            driveShown = false;

            std::error_code ignored;
            fs::remove (driveLink, ignored);
            fs::remove_all (driveFolder, ignored);
            log ("drive removed");
        }

        void onDriveEvent (const inotify_event& event)
        {
            if (event.len == 0 || imageAccepted)
                return;

            const std::string name = event.name;
            if (name.size() < 4 || lower (name.substr (name.size() - 4)) != ".uf2")
                return;

            struct stat info {};
            if (::stat ((driveFolder / name).c_str(), &info) != 0)
                return;

            // The boot ROM takes blocks as they come; here the file is read once it holds as many
            // bytes as the reference, or when the writer closes it with anything in it (File::create
            // opens and closes it empty first).
            const bool complete = (event.mask & IN_MODIFY) != 0 && static_cast<std::size_t> (info.st_size) == referenceSize;
            const bool closed = (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0 && info.st_size > 0;

            if ((complete || closed) && info.st_size != takenSize)
                takeImage (name, info.st_size);
        }

        void takeImage (const std::string& name, off_t size)
        {
            takenSize = size;
            const auto bytes = readAll (driveFolder / name);
            log ("image bytes arrived: " + name + ", " + std::to_string (bytes.size()) + " bytes");

            // Kept for a look after the run.
            std::error_code ignored;
            fs::copy_file (driveFolder / name, options.work / ("received-" + std::to_string (++imagesTaken) + "-" + name),
                           fs::copy_options::overwrite_existing, ignored);

            const auto reading = uf2::read (bytes);
            auto fault = reading.fault;
            if (fault.empty())
                fault = uf2::compare (reading.flash, reference);

            if (! fault.empty())
            {
                log ("image rejected: " + fault);
                return;
            }

            log ("image verified: " + std::to_string (reading.blocks) + " blocks, "
                 + std::to_string (reading.flash.size() * uf2::pageSize) + " bytes of flash match the reference");

            if (options.fault == "drive-stays")
            {
                log ("drive stays (fault drive-stays)");
                return;
            }

            imageAccepted = true;
            after (options.removeDelayMs, [this]
            {
                removeDrive();
                after (options.returnDelayMs, [this]
                {
                    enterNormalMode();
                    log ("back in normal mode");
                });
            });
        }

        void drainInotify()
        {
            alignas (inotify_event) char buffer[8192];

            for (;;)
            {
                const auto length = ::read (inotifyFd, buffer, sizeof (buffer));
                if (length <= 0)
                    return;

                for (char* p = buffer; p < buffer + length;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*> (p);
                    if (event->wd == watch && driveShown)
                        onDriveEvent (*event);
                    p += sizeof (inotify_event) + event->len;
                }
            }
        }

        // Loop ------------------------------------------------------------------------------

        void step (int signalFd)
        {
            pollfd fds[3] = { { signalFd, POLLIN, 0 }, { inotifyFd, POLLIN, 0 }, { master, POLLIN, 0 } };
            const nfds_t count = master >= 0 ? 3 : 2;

            // Packet mode reports settings changes at once; the short timeout is a fallback
            // should the host clear EXTPROC.
            int timeout = master >= 0 ? 2 : -1;
            const auto now = SteadyClock::now();
            for (auto& timer : timers)
            {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (timer.due - now).count();
                const int wait = static_cast<int> (std::max<long long> (0, left));
                timeout = timeout < 0 ? wait : std::min (timeout, wait);
            }

            if (poll (fds, count, timeout) < 0 && errno != EINTR)
                throw std::runtime_error ("poll: " + std::string (std::strerror (errno)));

            if ((fds[0].revents & POLLIN) != 0)
            {
                signalfd_siginfo info {};
                [[maybe_unused]] const auto n = ::read (signalFd, &info, sizeof (info));
                log ("signal " + std::to_string (info.ssi_signo) + ", stopping");
                stopping = true;
                return;
            }

            if ((fds[1].revents & POLLIN) != 0)
                drainInotify();

            if (master >= 0 && count == 3 && fds[2].revents != 0)
                drainMaster (fds[2].revents);

            if (port == Port::open)
                checkSpeed();

            if (port == Port::closing
                && SteadyClock::now() - closingSince > std::chrono::milliseconds (closeWaitMs))
                dropPort ("still held by the host after 1 s");

            const auto due = SteadyClock::now();
            std::vector<Timer> ready;
            for (auto it = timers.begin(); it != timers.end();)
            {
                if (it->due <= due)
                {
                    ready.push_back (std::move (*it));
                    it = timers.erase (it);
                }
                else
                {
                    ++it;
                }
            }

            for (auto& timer : ready)
                timer.action();
        }

        void shutDown()
        {
            std::error_code ignored;
            if (driveShown || fs::is_symlink (driveLink, ignored))
                removeDrive();

            fs::remove (portLink, ignored);
            if (slave >= 0)  ::close (slave);
            if (master >= 0) ::close (master);
            writeState (false);
            log ("stopped");
        }
    };
}

int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);

    const auto referenceBytes = readAll (options.reference);
    auto referenceReading = uf2::readFirmware (referenceBytes);
    if (! referenceReading.ok())
    {
        std::cerr << "simulated-instrument: reference " << options.reference << ": " << referenceReading.fault << "\n";
        return 2;
    }

    sigset_t stopSignals;
    sigemptyset (&stopSignals);
    sigaddset (&stopSignals, SIGTERM);
    sigaddset (&stopSignals, SIGINT);
    sigaddset (&stopSignals, SIGHUP);
    sigprocmask (SIG_BLOCK, &stopSignals, nullptr);
    const int signalFd = signalfd (-1, &stopSignals, SFD_CLOEXEC);
    std::signal (SIGPIPE, SIG_IGN);

    try
    {
        fs::create_directories (options.work);
        Instrument instrument (options, std::move (referenceReading.flash), referenceBytes.size());
        return instrument.run (signalFd);
    }
    catch (const std::exception& e)
    {
        std::cerr << "simulated-instrument: " << e.what() << "\n";
        return 1;
    }
}

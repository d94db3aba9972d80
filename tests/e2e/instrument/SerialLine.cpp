/*
 * Opens a pseudo-terminal pair and reads the host's baud rate from the master side. open() comes
 * first; while the line keeps its own slave descriptor the master sees no hang-up, so letGo() must
 * come before waiting for one. lastSpeed carries the rate from one look to the next.
 */
#include "SerialLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

std::string SerialLine::open()
{
    master = posix_openpt (O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || grantpt (master) != 0 || unlockpt (master) != 0)
        throw std::runtime_error ("pseudo-terminal: " + std::string (std::strerror (errno)));

    slavePath = ptsname (master);

    // Held open so that the master does not report a hang-up whenever the host closes the port.
    slave = ::open (slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0)
        throw std::runtime_error ("cannot open " + slavePath);

    // EXTPROC with packet mode makes every settings change wake the master.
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

    return slavePath;
}

void SerialLine::close()
{
    if (slave >= 0) ::close (slave);
    if (master >= 0) ::close (master);
    // Back to -1, so that the destructor can call this again after an explicit close.
    slave = master = -1;
}

bool SerialLine::drain (short revents)
{
    char buffer[512];
    // The master is non-blocking, so the loop ends once nothing is left to read.
    while (::read (master, buffer, sizeof (buffer)) > 0)
    {}

    return (revents & POLLHUP) != 0;
}

bool SerialLine::speedBecame1200()
{
    termios settings {};
    if (tcgetattr (master, &settings) != 0)
        return false;

    const auto speed = cfgetospeed (&settings);
    // Only the change counts: looks that read 9600, 1200, 1200 give false, true, false.
    const bool became = speed == B1200 && lastSpeed != B1200;
    lastSpeed = speed;
    return became;
}

void SerialLine::resetSpeed()
{
    termios settings {};
    tcgetattr (master, &settings);
    cfsetispeed (&settings, B9600);
    cfsetospeed (&settings, B9600);
    tcsetattr (master, TCSANOW, &settings);
    // Without this, a 1200 set before the next look would not count as a change.
    lastSpeed = B9600;
}

void SerialLine::letGo()
{
    ::close (slave);
    slave = -1;
}

/*
 * Receives tty settings as datagrams on a Unix socket and reduces them to the changes of speed on
 * one tty. lastSent carries over between take() calls and starts again at 9600 in
 * deviceAppeared().
 */
#include "LineCodings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

LineCodings::LineCodings (std::filesystem::path socketPath) : path (std::move (socketPath))
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof (address.sun_path))
        throw std::runtime_error ("socket path too long: " + path.string());

    std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);
    std::error_code ignored;
    // bind() fails if the path exists, so a socket file left by an earlier run has to go first.
    std::filesystem::remove (path, ignored);

    socket = ::socket (AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0 || bind (socket, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
        throw std::runtime_error ("line coding socket " + path.string() + ": " + std::strerror (errno));
}

LineCodings::~LineCodings()
{
    ::close (socket);
    std::error_code ignored;
    std::filesystem::remove (path, ignored);
}

void LineCodings::deviceAppeared (const std::string& ttyPath)
{
    tty = ttyPath;
    lastSent = 9600;
}

std::vector<int> LineCodings::take (bool deviceThere)
{
    std::vector<int> sent;
    char datagram[512];

    for (ssize_t size; (size = recv (socket, datagram, sizeof (datagram) - 1, 0)) > 0;)
    {
        const std::string text (datagram, (size_t) size);
        const auto space = text.rfind (' ');
        // Skipped datagrams are consumed all the same and leave lastSent as it was.
        if (! deviceThere || space == std::string::npos || text.substr (0, space) != tty)
            continue;

        const int baud = std::atoi (text.c_str() + space + 1);
        // With lastSent at 9600, settings of 9600, 1200, 1200 and 9600 yield 1200 and 9600.
        if (baud != lastSent)
        {
            lastSent = baud;
            sent.push_back (baud);
        }
    }

    return sent;
}

/*
 * Appends timestamped lines to a file that stays open for the object's lifetime. The constructor
 * throws if it cannot open the file, so add() and the destructor can rely on a valid descriptor.
 */
#include "EventLog.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

EventLog::EventLog (const std::filesystem::path& file)
    : fd (::open (file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644))
{
    if (fd < 0)
        throw std::runtime_error ("cannot open " + file.filename().string() + ": " + std::strerror (errno));
}

EventLog::~EventLog()
{
    ::close (fd);
}

void EventLog::add (const std::string& text) const
{
    // Wall-clock time, so it can step backwards if the system clock is set.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    const auto line = std::to_string (ms) + " " + text + "\n";

    // One write per line, so that lines never interleave with a reader's.
    [[maybe_unused]] const auto written = ::write (fd, line.data(), line.size());
}

#pragma once

#include <filesystem>
#include <string>

// events.log in the work folder: one line per event, "<Unix time in ms> <what happened>", so
// that the events sort with the host's own logs.
class EventLog
{
public:
    explicit EventLog (const std::filesystem::path& file);
    ~EventLog();

    EventLog (const EventLog&) = delete;
    EventLog& operator= (const EventLog&) = delete;

    void add (const std::string& text) const;

private:
    int fd = -1;
};

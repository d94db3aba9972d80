#pragma once

#include "EventLog.h"
#include "HostView.h"

#include <sys/types.h>

// The drive as a letter of a Wine prefix, mapped to a folder of the work folder through Wine's
// mount manager. The changes go through the project's drive-letter helper, started once on the
// caller's persistent server and kept for the instrument's life: a Wine program started for each
// change would show the drive as late as Wine takes to start, which on a busy machine is longer
// than the gaps between the host's lookups.
class WineDrive final : public HostDrive
{
public:
    struct Helper
    {
        std::string wine, program;
        std::filesystem::path log; // what the helper says
    };

    WineDrive (const std::filesystem::path& dosdevices, char letter, std::filesystem::path folder,
               Helper helper, const EventLog& events);
    ~WineDrive() override;

    void removeLeftovers() override;
    std::filesystem::path prepare() override;
    bool show() override;
    void hide() override;
    int showTakesMs() const override { return lastCallMs; }

private:
    std::string letter;
    std::filesystem::path link, folder;
    Helper helper;
    const EventLog& events;
    pid_t server = -1;
    int toServer = -1, fromServer = -1;
    int lastCallMs = 0; // the latest change, from asking to the helper's answer

    bool startServer();
    bool call (const std::string& command);
    void stopServer();
};

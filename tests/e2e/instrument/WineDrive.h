#pragma once

#include "EventLog.h"
#include "HostView.h"

#include <vector>

// The drive as a letter of a Wine prefix, mapped to a folder of the work folder through Wine's
// mount manager. The changes go through the project's drive-letter helper, each call one short
// Wine process on the caller's persistent server.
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

    void removeLeftovers() override;
    std::filesystem::path prepare() override;
    bool show() override;
    void hide() override;

private:
    std::string letter;
    std::filesystem::path link, folder;
    Helper helper;
    const EventLog& events;

    bool runHelper (const std::vector<std::string>& args);
};

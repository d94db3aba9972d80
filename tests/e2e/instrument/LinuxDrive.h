#pragma once

#include "EventLog.h"
#include "HostView.h"

// The drive as a Linux desktop shows a USB drive: a file system mounted at a place such as
// /media/<user>/RPI-RP2, whose folder the desktop makes on mounting and removes on unmounting,
// or one mounted by hand at a folder that stays. The file system is a tmpfs, filled while
// mounted in the work folder only and then bound to its place, so that it appears whole. Needs
// a private mount namespace and the right to mount in it.
class LinuxDrive final : public HostDrive
{
public:
    struct Mounting
    {
        std::filesystem::path at;
        bool byHand = false;   // the folder was there before and stays
        bool readOnly = false; // mounted read-only, as a drive with a damaged file system
    };

    LinuxDrive (Mounting mounting, std::filesystem::path staging, const EventLog& events);

    void removeLeftovers() override;
    std::filesystem::path prepare() override;
    bool show() override;
    void hide() override;

private:
    Mounting mounting;
    std::filesystem::path staging;
    const EventLog& events;

    bool fail (const std::string& what);
};

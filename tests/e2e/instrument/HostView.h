#pragma once

#include <filesystem>
#include <string>

// How the host machine is shown the instrument's serial port. The Wine variant links the line
// as COMn in the prefix and lists it through the pnputil stand-in's state file.
class HostPort
{
public:
    virtual ~HostPort() = default;

    virtual void removeLeftovers() = 0;

    // The host finds the port, on the line's device, and sees it listed as connected.
    virtual void show (const std::string& devicePath) = 0;
    virtual void hide() = 0;
};

// How the host machine is shown the bootloader's drive. The Wine variant maps a folder to a
// drive letter through Wine's mount manager.
class HostDrive
{
public:
    virtual ~HostDrive() = default;

    virtual void removeLeftovers() = 0;

    // An empty folder for the drive's files, which the host does not see yet.
    virtual std::filesystem::path prepare() = 0;

    // The host sees the prepared folder as a drive; false (and logged) when that failed.
    virtual bool show() = 0;

    // How long show() takes before the host sees the drive, as last measured: the instrument
    // starts it that much earlier, so that the drive shows when its timing says however busy the
    // machine is.
    virtual int showTakesMs() const = 0;

    // The drive and its files gone.
    virtual void hide() = 0;
};

#include "LinuxDrive.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
    bool isMountPoint (const fs::path& folder)
    {
        struct stat here
        {
        }, parent {};
        return stat (folder.c_str(), &here) == 0 && stat (folder.parent_path().c_str(), &parent) == 0
               && here.st_dev != parent.st_dev;
    }

    void unmountAll (const fs::path& folder)
    {
        while (isMountPoint (folder) && umount2 (folder.c_str(), MNT_DETACH) == 0)
        {}
    }
}

LinuxDrive::LinuxDrive (Mounting mountingToUse, fs::path stagingFolder, const EventLog& eventLog)
    : mounting (std::move (mountingToUse)),
      staging (std::move (stagingFolder)),
      events (eventLog)
{
}

void LinuxDrive::removeLeftovers()
{
    unmountAll (staging);
    unmountAll (mounting.at);

    std::error_code ignored;
    if (! mounting.byHand)
        fs::remove (mounting.at, ignored);
}

fs::path LinuxDrive::prepare()
{
    unmountAll (staging);
    fs::create_directories (staging);

    if (mount ("rpi-rp2", staging.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m,mode=0777") != 0)
        throw std::runtime_error ("cannot mount a tmpfs at " + staging.string() + ": " + std::strerror (errno));

    return staging;
}

bool LinuxDrive::show()
{
    if (mounting.readOnly && mount (nullptr, staging.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0)
        return fail ("read-only remount");

    std::error_code error;
    if (! mounting.byHand)
        fs::create_directories (mounting.at, error);

    if (error || mount (staging.c_str(), mounting.at.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return fail ("mounting the drive at " + mounting.at.string());

    events.add ("drive shown: mounted at " + mounting.at.string() + (mounting.readOnly ? " read-only" : ""));
    return true;
}

void LinuxDrive::hide()
{
    unmountAll (mounting.at);
    unmountAll (staging);

    std::error_code ignored;
    if (! mounting.byHand)
        fs::remove (mounting.at, ignored);
}

bool LinuxDrive::fail (const std::string& what)
{
    events.add ("drive failed: " + what + ": " + std::strerror (errno));
    unmountAll (staging);
    return false;
}

#include "LinuxDrive.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <vector>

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

    // The mount points of the device with that number ("7:12"), from this process's mount table.
    std::vector<fs::path> mountPointsOf (const std::string& number)
    {
        std::vector<fs::path> points;
        std::ifstream table ("/proc/self/mountinfo");

        for (std::string line; std::getline (table, line);)
        {
            std::istringstream fields (line);
            std::string id, parent, device, root, point;
            if (fields >> id >> parent >> device >> root >> point && device == number)
                points.emplace_back (point);
        }

        return points;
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
    disk.reset();
    unmountAll (staging);
    unmountAll (mounting.at);
    if (! mounting.alsoAt.empty())
        unmountAll (mounting.alsoAt);

    std::error_code ignored;
    if (mounting.by == MountedBy::desktop)
        fs::remove (mounting.at, ignored);
}

fs::path LinuxDrive::prepare()
{
    unmountAll (staging);
    fs::create_directories (staging);

    disk = std::make_unique<LoopDisk> (mounting.place, mounting.place.dev / "shm");

    // The boot ROM's own view of its flash, from which the image is taken.
    if (mount (disk->partitionLoopNode().c_str(), staging.c_str(), "ext2", MS_NOSUID | MS_NODEV, nullptr) != 0
        || chmod (staging.c_str(), 0777) != 0)
        throw std::runtime_error ("cannot mount the disk at " + staging.string() + ": " + std::strerror (errno));

    // The boot ROM's FAT drive holds nothing but its own files; ext2 brings a folder of its own.
    std::error_code ignored;
    fs::remove (staging / "lost+found", ignored);

    return staging;
}

bool LinuxDrive::show()
{
    // Read-only for the whole file system, as a kernel mounts one it finds damaged: every mount of
    // the device then is.
    const unsigned long flags = MS_NOSUID | MS_NODEV | (mounting.readOnly ? MS_RDONLY : 0);
    if (mounting.readOnly && mount (nullptr, staging.c_str(), nullptr, MS_REMOUNT | flags, nullptr) != 0)
        return fail ("read-only remount");

    disk->showToHost();
    const auto where = " as disk " + disk->partitionNumber();

    if (mounting.by == MountedBy::nobody)
    {
        events.add ("drive shown" + where + ": not mounted");
        return true;
    }

    std::error_code error;
    if (mounting.by == MountedBy::desktop)
        fs::create_directories (mounting.at, error);

    const auto mountAt = [&] (const fs::path& point) {
        return mount (disk->partitionLoopNode().c_str(), point.c_str(), "ext2", flags, nullptr) == 0;
    };

    if (error || ! mountAt (mounting.at))
        return fail ("mounting the drive at " + mounting.at.string());

    if (! mounting.alsoAt.empty() && ! mountAt (mounting.alsoAt))
        return fail ("mounting the drive at " + mounting.alsoAt.string() + " too");

    events.add ("drive shown" + where + ": mounted at " + mounting.at.string()
                + (mounting.alsoAt.empty() ? "" : " and at " + mounting.alsoAt.string()) + (mounting.readOnly ? " read-only" : ""));
    return true;
}

void LinuxDrive::hide()
{
    std::error_code ignored;

    switch (mounting.by)
    {
        case MountedBy::desktop:
            unmountAll (mounting.at);
            fs::remove (mounting.at, ignored);
            break;
        case MountedBy::hand:
            break;
        case MountedBy::handOnce:
            mounting.by = MountedBy::nobody;
            break;
        case MountedBy::nobody:
            unmountWhatUdisksMounted();
            break;
    }

    unmountAll (staging);

    // A hand mount of the disk keeps its loop device, dead; the disk's entries go all the same.
    disk.reset();
}

// udisks2 unmounts what it mounted when the device goes, and removes the folder it made.
void LinuxDrive::unmountWhatUdisksMounted()
{
    for (const auto& point : mountPointsOf (disk->partitionNumber()))
    {
        if (point.string().rfind ("/media/", 0) != 0 && point.string().rfind ("/run/media/", 0) != 0)
            continue;

        unmountAll (point);
        std::error_code ignored;
        fs::remove (point, ignored);
        events.add ("udisks2 unmounted " + point.string());
    }
}

bool LinuxDrive::fail (const std::string& what)
{
    events.add ("drive failed: " + what + ": " + std::strerror (errno));
    unmountAll (staging);
    disk.reset();
    return false;
}

// Fuzzes the readers of Linux's own files with arbitrary bytes, decoded as the program decodes
// them: the mount table (/proc/self/mountinfo) and the os-release file. Properties: nothing
// crashes; every mount offered to the drive lookup is a file system on a block device at or below
// a place where removable drives are mounted, of no network, FUSE or automount type, found again
// at its mount point, and no device is offered twice; a distribution's name holds no line break.

#include "platform/linux/MountTable.h"
#include "platform/linux/OsRelease.h"
#include "update/OutsideText.h"

#include <cstdint>
#include <cstdlib>

namespace
{
    bool isAtOrBelowADrivePlace (const juce::String& path)
    {
        for (const auto* place : { "/media", "/run/media", "/mnt" })
            if (path == place || path.startsWith (juce::String (place) + "/"))
                return true;

        return false;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = decodeOutsideText (data, size);
    const auto drives = findRemovableDriveMounts (text);

    for (const auto& mount : drives)
    {
        if (! isAtOrBelowADrivePlace (mount.mountPoint) || mount.type == "autofs" || mount.type == "nfs" || mount.type == "cifs"
            || mount.type == "fuse" || mount.type.startsWith ("fuse.") || ! mount.isOnBlockDevice() || mount.major < 0
            || mount.minor < 0)
            std::abort();

        for (const auto& other : drives)
            if (&other != &mount && other.major == mount.major && other.minor == mount.minor)
                std::abort();
    }

    // The drive offered at a mount point is the one on top there.
    if (! drives.isEmpty())
    {
        const auto top = findMountAt (text, drives.getFirst().mountPoint);

        if (! top.has_value() || top->major != drives.getFirst().major || top->minor != drives.getFirst().minor)
            std::abort();
    }

    if (readPrettyName (text).containsAnyOf ("\r\n"))
        std::abort();

    return 0;
}

#include "MountTable.h"

namespace
{
    // Where desktops (/media/<user>/<label>, /run/media/<user>/<label>) and people mount
    // removable drives. Elsewhere are the system's own and pseudo file systems.
    const char* const removableDrivePlaces[] = { "/media", "/run/media", "/mnt" };

    // A query of a file system whose server has gone can block for minutes; the boot drive is
    // always a local USB drive.
    const char* const networkFileSystems[] = { "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph",
                                               "glusterfs", "9p", "drvfs", "davfs", "fuse.sshfs", "fuse.rclone",
                                               "fuse.s3fs", "fuse.davfs2", "fuse.gvfsd-fuse" };

    bool isRemovableDrivePlace (const juce::String& path)
    {
        for (auto* place : removableDrivePlaces)
            if (path == place || path.startsWith (juce::String (place) + "/"))
                return true;

        return false;
    }

    bool isNetworkFileSystem (const juce::String& type)
    {
        for (auto* network : networkFileSystems)
            if (type == network)
                return true;

        return false;
    }

    bool isOctalDigit (juce::juce_wchar c) { return c >= '0' && c <= '7'; }

    // The kernel writes space, tab, newline and backslash in a mount point as \ooo.
    juce::String decodeMountPoint (const juce::String& field)
    {
        juce::String decoded;

        for (int i = 0; i < field.length(); ++i)
        {
            if (field[i] == '\\' && isOctalDigit (field[i + 1]) && isOctalDigit (field[i + 2]) && isOctalDigit (field[i + 3]))
            {
                decoded += (juce::juce_wchar) ((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
                i += 3;
            }
            else
            {
                decoded += field[i];
            }
        }

        return decoded;
    }

    // Calls back with each line's decoded mount point and file system type.
    template <typename Callback>
    void forEachMount (const juce::String& mountTable, Callback&& callback)
    {
        juce::StringArray lines;
        lines.addLines (mountTable);

        for (const auto& line : lines)
        {
            const auto fields = juce::StringArray::fromTokens (line, " \t", {});

            if (fields.size() >= 3)
                callback (decodeMountPoint (fields[1]), fields[2]);
        }
    }
}

juce::StringArray findRemovableDriveMountPoints (const juce::String& mountTable)
{
    juce::StringArray mountPoints;

    forEachMount (mountTable, [&] (const juce::String& mountPoint, const juce::String& type) {
        if (! isNetworkFileSystem (type) && isRemovableDrivePlace (mountPoint))
            mountPoints.addIfNotAlreadyThere (mountPoint);
    });

    mountPoints.sort (true);
    return mountPoints;
}

bool listsMountPoint (const juce::String& mountTable, const juce::String& path)
{
    bool found = false;

    forEachMount (mountTable, [&] (const juce::String& mountPoint, const juce::String&) {
        found = found || mountPoint == path;
    });

    return found;
}

#include "MountTable.h"

#include <algorithm>
#include <map>

namespace
{
    // Where desktops (/media/<user>/<label>, /run/media/<user>/<label>) and people mount
    // removable drives. Elsewhere are the system's own and pseudo file systems.
    const char* const removableDrivePlaces[] = { "/media", "/run/media", "/mnt" };

    // A look below a file system whose server sleeps or has gone can block for minutes, and an
    // automount point mounts its share at the first look. A FUSE file system answers only when
    // its process does, and network ones come in ever more names (fuse.sshfs, fuse.glusterfs ...):
    // all of them count here.
    const char* const remoteFileSystems[] = { "autofs", "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph",
                                              "glusterfs", "9p", "drvfs", "davfs", "fuse" };

    bool isAtOrBelow (const juce::String& path, const juce::String& place)
    {
        return path == place || path.startsWith (place.trimCharactersAtEnd ("/") + "/");
    }

    bool isRemovableDrivePlace (const juce::String& path)
    {
        for (auto* place : removableDrivePlaces)
            if (isAtOrBelow (path, place))
                return true;

        return false;
    }

    bool isRemoteFileSystem (const juce::String& type)
    {
        for (auto* remote : remoteFileSystems)
            if (type == remote)
                return true;

        return type.startsWith ("fuse.");
    }

    bool isOctalDigit (char c) { return c >= '0' && c <= '7'; }

    // The kernel writes space, tab, newline and backslash in a mount point as \ooo, each a byte
    // of the path's UTF-8.
    juce::String decodeMountPoint (const juce::String& field)
    {
        const std::string bytes = field.toStdString();
        std::string decoded;

        for (size_t i = 0; i < bytes.size(); ++i)
        {
            if (bytes[i] == '\\' && i + 3 < bytes.size() && isOctalDigit (bytes[i + 1]) && isOctalDigit (bytes[i + 2])
                && isOctalDigit (bytes[i + 3]))
            {
                decoded += (char) ((bytes[i + 1] - '0') * 64 + (bytes[i + 2] - '0') * 8 + (bytes[i + 3] - '0'));
                i += 3;
            }
            else
            {
                decoded += bytes[i];
            }
        }

        // Escapes that make no UTF-8 keep their text, so that no path turns into another.
        return juce::CharPointer_UTF8::isValidString (decoded.c_str(), (int) decoded.size()) ? juce::String::fromUTF8 (decoded.c_str(), (int) decoded.size())
                                                                                             : field;
    }

    // "MAJ:MIN", each a decimal number of a few digits.
    bool readDeviceNumber (const juce::String& field, int& major, int& minor)
    {
        const auto majorText = field.upToFirstOccurrenceOf (":", false, false);
        const auto minorText = field.fromFirstOccurrenceOf (":", false, false);
        const auto isNumber = [] (const juce::String& text) {
            return text.isNotEmpty() && text.length() <= 9 && text.containsOnly ("0123456789");
        };

        if (! field.containsChar (':') || ! isNumber (majorText) || ! isNumber (minorText))
            return false;

        major = majorText.getIntValue();
        minor = minorText.getIntValue();
        return true;
    }

    // A line: ID, parent ID, MAJ:MIN, root, mount point, options, optional fields, "-", type,
    // source, the file system's options.
    std::optional<Mount> readLine (const juce::String& line)
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", {});
        const int separator = fields.indexOf ("-", false, 6);

        Mount mount;

        if (fields.size() < 6 || separator < 0 || separator + 1 >= fields.size() || fields[separator + 1].isEmpty()
            || ! readDeviceNumber (fields[2], mount.major, mount.minor) || ! fields[4].startsWithChar ('/'))
            return std::nullopt;

        mount.mountPoint = decodeMountPoint (fields[4]);
        mount.type = fields[separator + 1];
        return mount;
    }
}

std::optional<juce::String> loadMountInfo (const juce::File& file, juce::String& error)
{
    juce::FileInputStream in (file);
    const auto text = in.openedOk() ? in.readEntireStreamAsString() : juce::String();

    if (in.getStatus().failed())
    {
        error = in.getStatus().getErrorMessage();
        return std::nullopt;
    }

    return text;
}

juce::Array<Mount> readMountTable (const juce::String& mountInfo)
{
    juce::Array<Mount> mounts;
    juce::StringArray lines;
    lines.addLines (mountInfo);

    for (const auto& line : lines)
        if (const auto mount = readLine (line))
            mounts.add (*mount);

    return mounts;
}

juce::Array<Mount> findRemovableDriveMounts (const juce::String& mountInfo)
{
    const auto mounts = readMountTable (mountInfo);

    juce::StringArray remotePoints;
    for (const auto& mount : mounts)
        if (isRemoteFileSystem (mount.type))
            remotePoints.addIfNotAlreadyThere (mount.mountPoint);

    // A network root file system lies below everything: only its own root is passed over.
    const auto isAtOrBelowRemote = [&] (const juce::String& path) {
        for (const auto& remote : remotePoints)
            if (remote == "/" ? path == remote : isAtOrBelow (path, remote))
                return true;

        return false;
    };

    // A later mount at the same point lies over the earlier one, which can no longer be reached.
    std::map<juce::String, Mount> onTop;

    for (const auto& mount : mounts)
        if (isRemovableDrivePlace (mount.mountPoint) && ! isAtOrBelowRemote (mount.mountPoint))
            onTop[mount.mountPoint] = mount;

    juce::Array<Mount> candidates;
    for (const auto& [point, mount] : onTop)
        candidates.add (mount);

    std::sort (candidates.begin(), candidates.end(), [] (const Mount& a, const Mount& b) {
        return a.mountPoint.compareIgnoreCase (b.mountPoint) < 0;
    });

    // A drive is a file system on a block device; whatever lies on none (a tmpfs, a share) is not
    // one, whatever its type is called. A device mounted at two places is one drive, at the first.
    juce::Array<Mount> drives;
    for (const auto& mount : candidates)
    {
        const auto sameDevice = [&mount] (const Mount& drive) { return drive.major == mount.major && drive.minor == mount.minor; };

        if (mount.isOnBlockDevice() && std::none_of (drives.begin(), drives.end(), sameDevice))
            drives.add (mount);
    }

    return drives;
}

std::optional<Mount> findMountAt (const juce::String& mountInfo, const juce::String& path)
{
    std::optional<Mount> found;

    for (const auto& mount : readMountTable (mountInfo))
        if (mount.mountPoint == path)
            found = mount;

    return found;
}

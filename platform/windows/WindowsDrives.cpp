/*
 * Answers the drive queries by asking Windows afresh on each call and keeping nothing between
 * calls. Drives can be followed both ways: from a letter root to its volume name, and from a
 * volume name to the letters it is mounted under. Lists that Windows packs into one buffer go
 * through a shared splitter. A query that fails gives an empty list or string, not an error.
 */
#include "WindowsDrives.h"

#include "WindowsHeaders.h"

#include <vector>

namespace
{
    // The strings of a list that Windows ends each with a NUL and the whole with another.
    juce::StringArray fromNulSeparated (const WCHAR* list, size_t length)
    {
        juce::StringArray strings;

        for (size_t at = 0; at < length && list[at] != 0;)
        {
            const auto end = wcsnlen (list + at, length - at);
            strings.add (juce::String (list + at, end));
            at += end + 1;
        }

        return strings;
    }
}

juce::StringArray WindowsDrives::getLetterRoots()
{
    WCHAR list[1024] {};
    const auto length = GetLogicalDriveStringsW ((DWORD) std::size (list) - 1, list);

    // A buffer that is too small makes Windows return the size it needs, which is then at least
    // 1024, so the list is dropped rather than read half filled.
    if (length == 0 || length >= std::size (list))
        return {};

    return fromNulSeparated (list, length);
}

juce::StringArray WindowsDrives::getVolumes()
{
    juce::StringArray volumes;
    WCHAR volume[MAX_PATH + 1] {};
    const auto search = FindFirstVolumeW (volume, MAX_PATH);

    if (search == INVALID_HANDLE_VALUE)
        return volumes;

    // The opening call has already filled in the first volume, so it is added before the next is
    // asked for. A failure part-way ends the loop like the end of the list and keeps the volumes
    // found so far.
    do
        volumes.add (juce::String (volume));
    while (FindNextVolumeW (search, volume, MAX_PATH));

    FindVolumeClose (search);
    return volumes;
}

DriveQueries::Kind WindowsDrives::getKind (const juce::String& root)
{
    switch (GetDriveTypeW (root.toWideCharPointer()))
    {
        case DRIVE_REMOVABLE:
            return Kind::removable;
        case DRIVE_REMOTE:
            return Kind::network;
        case DRIVE_CDROM:
            return Kind::optical;
        // Takes in fixed disks and RAM disks, and also roots that Windows cannot tell the type of
        // or does not find.
        default:
            return Kind::other;
    }
}

juce::String WindowsDrives::getVolumeOf (const juce::String& letterRoot)
{
    WCHAR volume[MAX_PATH + 1] {};

    // Windows wants the root with its trailing backslash, as in D:\, and fails without it.
    if (! GetVolumeNameForVolumeMountPointW (letterRoot.toWideCharPointer(), volume, MAX_PATH))
        return {};

    return juce::String (volume);
}

juce::StringArray WindowsDrives::getLettersOf (const juce::String& volume)
{
    DWORD length = 0;
    // Asked without a buffer, this call is meant to fail: only the length it leaves behind counts,
    // so its result is not looked at.
    GetVolumePathNamesForVolumeNameW (volume.toWideCharPointer(), nullptr, 0, &length);

    if (length == 0)
        return {};

    std::vector<WCHAR> paths (length + 1, L'\0');

    // Should the volume gain a mount path between the two calls, the buffer may be too short; the
    // call then fails and the volume counts as having no letters.
    if (! GetVolumePathNamesForVolumeNameW (volume.toWideCharPointer(), paths.data(), length, &length))
        return {};

    juce::StringArray letters;

    // Only drive letters: a volume may also be mounted in a folder of another drive.
    for (const auto& path : fromNulSeparated (paths.data(), paths.size()))
        if (path.length() == 3 && path.endsWith (":\\"))
            letters.add (path);

    return letters;
}

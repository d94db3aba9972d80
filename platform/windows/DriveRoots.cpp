/*
 * Gathers the places where the boot drive may appear. Drive letters are gone through first, and
 * the volumes they show are remembered; removable volumes not among those are then added by volume
 * path. The order of the two passes matters, since the second relies on the first to avoid listing
 * a drive twice. The result is sorted by name at the end.
 */
#include "DriveRoots.h"

namespace
{
    // A letter's root as juce::File names it on Windows, "E:", whatever system the lookup is
    // tested on.
    juce::File letterRoot (const juce::String& letter)
    {
        return juce::File::createFileWithoutCheckingPath (letter.trimCharactersAtEnd ("\\"));
    }

    // A volume path names the volume's root only with its last backslash, which a juce::File
    // made the usual way would drop: without it, the path names the volume device itself.
    juce::File volumeRoot (const juce::String& volume)
    {
        return juce::File::createFileWithoutCheckingPath (volume.endsWithChar ('\\') ? volume : volume + "\\");
    }

    // Meant for volumes that no scanned letter reached, so a letter the system lists for one, such
    // as "E:\", must be showing something else; it is named as "E:".
    juce::String describeLetters (const juce::StringArray& letters)
    {
        if (letters.isEmpty())
            return "no drive letter";

        juce::StringArray names;
        for (const auto& letter : letters)
            names.add (letter.trimCharactersAtEnd ("\\"));

        return "its letter " + names.joinIntoString (", ") + " shows another drive in this session";
    }
}

juce::Array<DriveRoot> collectDriveRoots (DriveQueries& drives, StepLog& log)
{
    juce::Array<DriveRoot> roots;
    juce::StringArray networkDrives, opticalDrives, reached;

    for (const auto& letter : drives.getLetterRoots())
    {
        const auto kind = drives.getKind (letter);
        // Decided before the volume is asked for, so a letter passed over gets no further query.
        if (kind == DriveQueries::Kind::network || kind == DriveQueries::Kind::optical)
        {
            (kind == DriveQueries::Kind::network ? networkDrives : opticalDrives).add (letter.trimCharactersAtEnd ("\\"));
            continue;
        }

        roots.add ({ letterRoot (letter), {} });

        const auto volume = drives.getVolumeOf (letter);
        // A letter without a volume still stays among the roots; it just has nothing to hold back
        // in the second pass.
        if (volume.isNotEmpty())
            reached.addIfNotAlreadyThere (volume, true);
    }

    if (! networkDrives.isEmpty())
        log.note ("passed over as network drives: " + networkDrives.joinIntoString (", "));

    if (! opticalDrives.isEmpty())
        log.note ("passed over as optical drives: " + opticalDrives.joinIntoString (", "));

    for (const auto& volume : drives.getVolumes())
    {
        // Volume paths are compared ignoring case, as when they were collected. Fixed volumes
        // without a letter are left out here, although a fixed drive with a letter is scanned.
        if (reached.contains (volume, true) || drives.getKind (volume) != DriveQueries::Kind::removable)
            continue;

        roots.add ({ volumeRoot (volume), {} });
        log.note (volume + ": a removable drive with " + describeLetters (drives.getLettersOf (volume)) + ", reached by its volume path");
    }

    struct ByNameIgnoringCase
    {
        static int compareElements (const DriveRoot& a, const DriveRoot& b)
        {
            return a.root.getFullPathName().compareIgnoreCase (b.root.getFullPathName());
        }
    } order;

    // The second argument keeps roots that compare equal in the order they were added.
    roots.sort (order, true);
    return roots;
}

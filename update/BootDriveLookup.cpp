#include "BootDriveLookup.h"

#include "InstrumentConstants.h"
#include "OutsideText.h"

bool holdsBootloaderInfo (const juce::File& driveRoot, const InfoFileSeen& onInfoFile)
{
    const auto infoFile = driveRoot.getChildFile (instrument::infoFileName);

    // A missing file, a folder of that name or a drive without a medium all fail here,
    // before anything is read.
    if (! infoFile.existsAsFile())
        return false;

    // Not File::loadFileAsData, which takes a failed read for an empty file.
    juce::FileInputStream in (infoFile);
    juce::MemoryBlock bytes;

    if (in.openedOk())
        in.readIntoMemoryBlock (bytes);

    if (in.getStatus().failed())
    {
        if (onInfoFile != nullptr)
            onInfoFile (driveRoot, std::nullopt);

        return false;
    }

    // Read as a command's output is: any drive may hold a file of that name, and no byte
    // sequence in it may make text that runs past its end.
    const auto text = decodeOutsideText (bytes.getData(), bytes.getSize());

    if (onInfoFile != nullptr)
        onInfoFile (driveRoot, text);

    return text.containsIgnoreCase (instrument::firstMark) || text.containsIgnoreCase (instrument::secondMark);
}

juce::Array<juce::File> findBootDrives (const juce::Array<juce::File>& driveRoots, const InfoFileSeen& onInfoFile)
{
    juce::Array<juce::File> drives;

    for (const auto& root : driveRoots)
        if (holdsBootloaderInfo (root, onInfoFile))
            drives.add (root);

    return drives;
}

bool isExistingDirectory (const juce::File& path)
{
    return path.getFullPathName().isNotEmpty() && path.exists() && path.isDirectory();
}

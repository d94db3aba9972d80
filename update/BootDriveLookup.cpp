#include "BootDriveLookup.h"

#include "InstrumentConstants.h"
#include "OutsideText.h"

juce::Array<juce::File> findBootDrives (const juce::Array<juce::File>& driveRoots, const InfoFileSeen& onInfoFile)
{
    juce::Array<juce::File> drives;

    for (const auto& root : driveRoots)
    {
        const auto infoFile = root.getChildFile (instrument::infoFileName);

        // A missing file, a folder of that name or a drive without a medium all fail here,
        // before anything is read.
        if (! infoFile.existsAsFile())
            continue;

        // Read as a command's output is: any drive may hold a file of that name, and no byte
        // sequence in it may make text that runs past its end.
        juce::MemoryBlock bytes;
        infoFile.loadFileAsData (bytes);
        const auto text = decodeOutsideText (bytes.getData(), bytes.getSize());

        if (onInfoFile != nullptr)
            onInfoFile (root, text);

        if (text.containsIgnoreCase (instrument::firstMark) || text.containsIgnoreCase (instrument::secondMark))
            drives.add (root);
    }

    return drives;
}

bool isExistingDirectory (const juce::File& path)
{
    return path.getFullPathName().isNotEmpty() && path.exists() && path.isDirectory();
}

#include "BootDriveLookup.h"

#include "InstrumentInterface.h"
#include "QuietDriveQueries.h"

BootDrive findBootDrive (const juce::Array<juce::File>& driveRoots)
{
    BootDrive drive;
    const QuietDriveQueries quiet;

    for (const auto& root : driveRoots)
    {
        const auto infoFile = root.getChildFile (instrument::infoFileName);

        // A missing file, a folder of that name or a drive without a medium all fail here,
        // before anything is read.
        if (! infoFile.existsAsFile())
            continue;

        const auto text = infoFile.loadFileAsString();

        if (text.containsIgnoreCase (instrument::firstMark) || text.containsIgnoreCase (instrument::secondMark))
        {
            drive.root = root;
            break;
        }
    }

    return drive;
}

bool isExistingDirectory (const juce::File& path)
{
    if (path.getFullPathName().isEmpty())
        return false;

    const QuietDriveQueries quiet;
    return path.exists() && path.isDirectory();
}

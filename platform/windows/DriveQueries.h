#pragma once

#include <juce_core/juce_core.h>

// What Windows tells of its drives, each asked in the system's own terms: drive letters as
// "E:\", volumes by their volume paths "\\?\Volume{...}\".
class DriveQueries
{
public:
    virtual ~DriveQueries() = default;

    enum class Kind
    {
        removable,
        network,
        optical,
        other
    };

    // The drive letters of this session, as GetLogicalDriveStrings gives them.
    virtual juce::StringArray getLetterRoots() = 0;

    // Every volume of the system, with a letter or none.
    virtual juce::StringArray getVolumes() = 0;

    virtual Kind getKind (const juce::String& root) = 0;

    // The volume that the letter shows in this session; empty for a network drive or none.
    virtual juce::String getVolumeOf (const juce::String& letterRoot) = 0;

    // The letters that the system gave the volume; a mapped network drive of the session may
    // show another drive on one of them.
    virtual juce::StringArray getLettersOf (const juce::String& volume) = 0;
};

#pragma once

#include "DriveQueries.h"

// The drives as Windows tells them to this session: its drive letters and the system's volumes.
class WindowsDrives final : public DriveQueries
{
public:
    juce::StringArray getLetterRoots() override;
    juce::StringArray getVolumes() override;
    Kind getKind (const juce::String& root) override;
    juce::String getVolumeOf (const juce::String& letterRoot) override;
    juce::StringArray getLettersOf (const juce::String& volume) override;
};

#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The instrument's UF2 boot drive, or an empty root when none is mounted.
struct BootDrive
{
    juce::File root;
};

// Told of each root that holds the bootloader's file, with what the file says.
using InfoFileSeen = std::function<void (const juce::File& root, const juce::String& text)>;

// The first of the given drive roots, in their order, whose INFO_UF2.TXT names the RP2040
// bootloader. Later roots are neither tested nor read.
BootDrive findBootDrive (const juce::Array<juce::File>& driveRoots, const InfoFileSeen& onInfoFile = nullptr);

// True only for a non-empty path that exists and is a directory.
bool isExistingDirectory (const juce::File& path);

#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

// Told of each root that holds the bootloader's file, with what the file says: nothing when the
// file is there but could not be read.
using InfoFileSeen = std::function<void (const juce::File& root, const std::optional<juce::String>& text)>;

// Whether the drive root's INFO_UF2.TXT names the RP2040 bootloader. Every RP2040 board's boot
// ROM shows such a drive: which of them is the instrument's is the update's to decide.
bool holdsBootloaderInfo (const juce::File& driveRoot, const InfoFileSeen& onInfoFile = nullptr);

// Each of the given drive roots, in their order, that holds the bootloader's information file.
juce::Array<juce::File> findBootDrives (const juce::Array<juce::File>& driveRoots, const InfoFileSeen& onInfoFile = nullptr);

// True only for a non-empty path that exists and is a directory.
bool isExistingDirectory (const juce::File& path);

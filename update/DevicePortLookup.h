#pragma once

#include <juce_core/juce_core.h>

// Picks the instrument's serial port name (such as COM5) out of a device listing: the first
// "(COM...)" on a line after one that holds deviceId, within the same blank-line separated
// block. Empty when the listing has none.
juce::String findDevicePort (const juce::String& listing, const juce::String& deviceId);

// The lines of the listing's blocks that hold deviceId, from the identity line to the block's
// end, and nothing of other devices: what a record of the lookup may keep.
juce::StringArray findDeviceBlocks (const juce::String& listing, const juce::String& deviceId);

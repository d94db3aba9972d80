#pragma once

#include <juce_core/juce_core.h>

// A place where the system shows a drive, with what it knows of the device behind it.
struct DriveRoot
{
    juce::File root;

    // The USB port path (such as "1-2") of the RP2040 boot ROM whose drive this is, where the
    // system can tell; empty where it cannot (a drive letter, a mount without a block device).
    juce::String usbPortPath;
};

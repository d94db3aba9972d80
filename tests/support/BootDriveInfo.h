#pragma once

#include <juce_core/juce_core.h>

// The information file that every RP2040 boot ROM's drive holds in its root, the instrument's
// and any other board's alike.
inline void writeBootDriveInfo (const juce::File& driveRoot)
{
    driveRoot.getChildFile ("INFO_UF2.TXT").replaceWithText ("UF2 Bootloader v3.0\r\nModel: Raspberry Pi RP2\r\nBoard-ID: RPI-RP2\r\n");
}

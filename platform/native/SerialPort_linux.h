#pragma once

#include <juce_core/juce_core.h>

// The device path (such as /dev/ttyACM0) of the tty whose USB device is the instrument, found
// below the given sysfs root; empty when the instrument is not connected.
juce::String findInstrumentTty (const juce::File& sysfsRoot);

// Opens the port at the instrument's boot request speed, 8 data bits, no parity, one stop bit
// and closes it again, which makes the instrument restart into its bootloader. A failure when the
// port cannot be opened or set, with the system's words for why.
juce::Result touchPortAtBootRequestSpeed (const juce::String& devicePath);

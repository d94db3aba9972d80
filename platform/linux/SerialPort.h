#pragma once

#include "InstrumentTty.h"

// The instrument's tty, found below the given sysfs root.
InstrumentTty findInstrumentTty (const juce::File& sysfsRoot);

// Opens the port, sets it to another speed and then to the instrument's boot request speed, 8 data
// bits, no parity, one stop bit, and closes it again, which makes the instrument restart into its
// bootloader. A failure when the
// port cannot be opened or set, with the system's words for why.
juce::Result touchPortAtBootRequestSpeed (const juce::String& devicePath);

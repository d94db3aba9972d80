#pragma once

#include <juce_core/juce_core.h>

// The tty whose USB device is the instrument: its device path (such as /dev/ttyACM0) and the USB
// port path it is plugged into, found below the given sysfs root; both empty when the instrument
// is not connected.
struct InstrumentTty
{
    juce::String devicePath, usbPortPath;
};

InstrumentTty findInstrumentTty (const juce::File& sysfsRoot);

// Opens the port at the instrument's boot request speed, 8 data bits, no parity, one stop bit
// and closes it again, which makes the instrument restart into its bootloader. A failure when the
// port cannot be opened or set, with the system's words for why.
juce::Result touchPortAtBootRequestSpeed (const juce::String& devicePath);

#pragma once

#include <juce_core/juce_core.h>

// The tty whose USB device is the instrument: its device path (such as /dev/ttyACM0) and the USB
// port path it is plugged into; both empty when the instrument is not connected.
struct InstrumentTty
{
    juce::String devicePath, usbPortPath;
};

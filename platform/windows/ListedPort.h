#pragma once

#include <juce_core/juce_core.h>

// A serial port as the system's device manager has it.
struct ListedPort
{
    juce::String instanceId; // such as USB\VID_16D0&PID_13A1\6&1A2B3C4D&0&0000
    juce::String portName;   // what the device's registry key names its port; empty when it names none
};

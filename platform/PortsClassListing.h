#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// A serial port as the system's device manager has it.
struct ListedPort
{
    juce::String instanceId; // such as USB\VID_16D0&PID_13A1\6&1A2B3C4D&0&0000
    juce::String portName;   // what the device's registry key names its port; empty when it names none
};

// The serial ports present on the system, asked of its device manager the way serial-port
// libraries ask it, for where the device listing command cannot list.
class PortsClassListing
{
public:
    virtual ~PortsClassListing() = default;

    // Nothing when the system cannot be asked.
    virtual std::optional<juce::Array<ListedPort>> listPorts() = 0;
};

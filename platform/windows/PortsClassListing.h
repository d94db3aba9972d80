#pragma once

#include "ListedPort.h"

#include <optional>

// The serial ports present on the system, asked of its device manager the way serial-port
// libraries ask it, for where the device listing command cannot list.
class PortsClassListing
{
public:
    virtual ~PortsClassListing() = default;

    // Nothing when the system cannot be asked.
    virtual std::optional<juce::Array<ListedPort>> listPorts() = 0;
};

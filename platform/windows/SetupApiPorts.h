#pragma once

#include "PortsClassListing.h"

// The Ports setup class present on the system, through SetupAPI: each device's instance ID and
// the port name in its device key. Needs no administrator's rights, on every Windows 10 build;
// not the serial port interface class, which misses USB CDC ports on some drivers.
class SetupApiPorts final : public PortsClassListing
{
public:
    std::optional<juce::Array<ListedPort>> listPorts() override;
};

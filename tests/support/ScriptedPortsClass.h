#pragma once

#include "ScriptedInstrument.h"

#include "platform/windows/PortsClassListing.h"

// The Ports class as Windows' device manager answers for it, without the instrument's port while
// the instrument is in its bootloader.
class ScriptedPortsClass final : public PortsClassListing
{
public:
    explicit ScriptedPortsClass (ScriptedInstrument& instrumentToUse) : instrument (instrumentToUse) {}

    std::optional<juce::Array<ListedPort>> ports; // nothing: the class cannot be asked

    std::optional<juce::Array<ListedPort>> listPorts() override;

private:
    ScriptedInstrument& instrument;
};

/*
 * Answers with the scripted list, minus entries carrying the instrument's USB ID while it is in
 * its bootloader.
 */
#include "ScriptedPortsClass.h"

std::optional<juce::Array<ListedPort>> ScriptedPortsClass::listPorts()
{
    if (! ports.has_value() || ! instrument.isInBootloader())
        return ports;

    juce::Array<ListedPort> present;
    for (const auto& port : *ports)
        if (! port.instanceId.containsIgnoreCase ("VID_16D0&PID_13A1"))
            present.add (port);

    return present;
}

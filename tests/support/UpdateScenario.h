#pragma once

#include "ScriptedDeviceCommands.h"
#include "ScriptedEnvironment.h"
#include "ScriptedInstrument.h"
#include "ScriptedSerialPort.h"

#include "platform/windows/PortsClassListing.h"

// What each fake does during one update, by the seam it stands in for.
struct UpdateScenario
{
    // How the system asks the instrument into its bootloader.
    enum class Way
    {
        deviceCommands,
        serialPort
    };
    Way way = Way::deviceCommands;

    ScriptedInstrument::Script instrument;
    ScriptedEnvironment::Script environment;
    ScriptedDeviceCommands::Script commands;
    std::optional<juce::Array<ListedPort>> portsClass; // asked where the listing cannot list; nothing: cannot be asked
    ScriptedSerialPort::Script serialPort;
};

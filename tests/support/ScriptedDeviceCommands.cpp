#include "ScriptedDeviceCommands.h"

#include "platform/windows/DeviceCommandsRequest.h"

#include <gtest/gtest.h>

ScriptedDeviceCommands::ScriptedDeviceCommands (CallTrace& traceToUse, ScriptedInstrument& instrumentToUse)
    : trace (traceToUse),
      instrument (instrumentToUse)
{
}

juce::String ScriptedDeviceCommands::listingWithoutInstrument()
{
    return "Microsoft PnP Utility\r\n\r\n"
           "Instance ID:                USB\\VID_0403&PID_6001\\A50285BI\r\n"
           "Device Description:         USB Serial Port (COM3)\r\n"
           "Status:                     Started\r\n\r\n";
}

juce::String ScriptedDeviceCommands::listingWithPort (const juce::String& port)
{
    return listingWithoutInstrument() + "Instance ID:                USB\\VID_16D0&PID_13A1&MI_00\\6&1A2B3C4D&0&0000\r\n"
                                        "Device Description:         USB Serial Device ("
           + port + ")\r\n"
                    "Status:                     Started\r\n\r\n";
}

bool ScriptedDeviceCommands::lastIsListing() const
{
    return lastCommand == deviceCommands::listing;
}

bool ScriptedDeviceCommands::start (juce::ChildProcess& process, const juce::String& commandLine)
{
    trace.calls.add ("start " + commandLine);

    // Each command must get a process object of its own.
    EXPECT_NE (&process, lastProcess);
    lastProcess = &process;
    lastCommand = commandLine;

    return lastIsListing() ? script.listing.starts : script.mode.starts;
}

// The device commands give their answers on standard output alone.
bool ScriptedDeviceCommands::startWithErrors (juce::ChildProcess& process, const juce::String& commandLine)
{
    ADD_FAILURE() << "a device command started with its errors captured: " << commandLine;
    return start (process, commandLine);
}

std::optional<juce::String> ScriptedDeviceCommands::readAllOutput (juce::ChildProcess& process, int timeLimitMs)
{
    trace.calls.add ("read");
    EXPECT_EQ (&process, lastProcess);

    const auto& command = lastIsListing() ? script.listing : script.mode;

    // Ended by force, the mode command never opened the port.
    if (command.runsMs >= timeLimitMs)
    {
        trace.calls.add ("ended after " + juce::String (timeLimitMs));
        trace.elapsedMs += timeLimitMs;
        return std::nullopt;
    }

    trace.elapsedMs += command.runsMs;

    if (! lastIsListing() && lastCommand.startsWith (deviceCommands::modeStart + juce::String ("COM5: Baud=1200 ")))
        instrument.askForBootloader();

    // In its bootloader the instrument is no serial device: the listing shows the rest.
    if (lastIsListing() && instrument.isInBootloader())
        return listingWithoutInstrument();

    return command.output;
}

int ScriptedDeviceCommands::getExitCode (juce::ChildProcess& process)
{
    EXPECT_EQ (&process, lastProcess);
    return lastIsListing() ? script.listing.exitCode : script.mode.exitCode;
}

/*
 * Answers the update's device commands from a script, without starting a process. Each run is
 * traced, held against its time limit and charged to the shared virtual clock. A mode command for
 * COM5 that ends in time also asks the scripted instrument for its bootloader, and once the
 * instrument is there, listings leave it out.
 */
#include "ScriptedDeviceCommands.h"

#include "platform/windows/DeviceCommandsRequest.h"

#include <gtest/gtest.h>

ScriptedDeviceCommands::ScriptedDeviceCommands (CallTrace& traceToUse, VirtualClock& clockToUse, ScriptedInstrument& instrumentToUse)
    : trace (traceToUse),
      clock (clockToUse),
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

CommandResult ScriptedDeviceCommands::run (const juce::String& commandLine, CommandOutput output, int timeLimitMs)
{
    trace.calls.add ("run " + commandLine);
    // The device commands give their answers on standard output alone.
    EXPECT_EQ (output, CommandOutput::standardOutput) << commandLine;

    const auto isListing = commandLine == deviceCommands::listing;
    // Anything but the exact listing command is answered as the mode command.
    const auto& command = isListing ? script.listing : script.mode;

    if (! command.starts)
        return CommandResult::notStarted();

    // Ended by force, the mode command never opened the port.
    if (command.runsMs >= timeLimitMs)
    {
        // A run as long as the limit counts as ended too: with a limit of 5000, a scripted 5000
        // ends here, while 4999 exits by itself.
        trace.calls.add ("ended after " + juce::String (timeLimitMs));
        clock.elapsedMs += timeLimitMs;
        return CommandResult::endedAtTimeLimit (timeLimitMs);
    }

    clock.elapsedMs += command.runsMs;

    // The space after 1200 keeps a rate such as 12000 from matching. The exit code plays no part:
    // a mode command scripted to fail still asks.
    if (! isListing && commandLine.startsWith (deviceCommands::modeStart + juce::String ("COM5: Baud=1200 ")))
        instrument.askForBootloader();

    // In its bootloader the instrument is no serial device: the listing shows the rest.
    const auto said = isListing && instrument.isInBootloader() ? listingWithoutInstrument() : command.output;
    return CommandResult::exited (command.exitCode, said, command.runsMs);
}

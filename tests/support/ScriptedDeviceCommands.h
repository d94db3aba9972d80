#pragma once

#include "CallTrace.h"
#include "ScriptedInstrument.h"
#include "VirtualClock.h"

#include "platform/CommandRunner.h"

// Windows' device commands as the computer runs them for the update: the listing, which shows
// the instrument on COM5 until it is in its bootloader, and the mode command, which asks it for
// its bootloader when it opens COM5 at the boot request speed and runs to its end. A command's
// run moves the virtual clock.
class ScriptedDeviceCommands final : public CommandRunner
{
public:
    struct Command
    {
        bool starts = true;
        juce::String output; // what it prints
        int runsMs = 0;      // how long it runs before it ends by itself
        int exitCode = 0;
    };

    struct Script
    {
        Command listing { true, listingWithPort ("COM5") };
        Command mode;
    };

    ScriptedDeviceCommands (CallTrace& traceToUse, VirtualClock& clockToUse, ScriptedInstrument& instrumentToUse);

    Script script;

    static juce::String listingWithPort (const juce::String& port);
    static juce::String listingWithoutInstrument();

    CommandResult run (const juce::String& commandLine, CommandOutput output, int timeLimitMs) override;

private:
    CallTrace& trace;
    VirtualClock& clock;
    ScriptedInstrument& instrument;
};

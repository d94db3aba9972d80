#pragma once

#include "BootModeRequest.h"
#include "CommandRunner.h"
#include "InstrumentInterface.h"

// Windows' way to the instrument: its serial port is found in the device listing, and cmd.exe's
// mode command opens it at the instrument's boot request speed.
namespace deviceCommands
{
    inline constexpr const char* listing = "pnputil /enum-devices /connected";
    // /D: without the AutoRun commands that the registry may hold for cmd.exe (conda and Clink
    // install one), which would delay the request, write into its output or hold it up.
    inline constexpr const char* modeStart = "cmd.exe /D /C Mode ";
    inline const juce::String modeEnd = ": Baud=" + juce::String (instrument::bootRequestBaudRate) + " Parity=N Data=8 Stop=1";

    // Either command ends within a second or two; one still running after this long hangs on a
    // wedged driver and is ended.
    inline constexpr int timeLimitMs = 30000;
}

class DeviceCommandsRequest final : public BootModeRequest
{
public:
    explicit DeviceCommandsRequest (CommandRunner& runnerToUse);

    PortLookup findPort (StepLog& log) override;
    bool askForBootloader (const juce::String& port, StepLog& log) override;

private:
    CommandRunner& runner;
    std::unique_ptr<juce::ChildProcess> childProcess; // a new one for each command

    std::optional<juce::String> run (const juce::String& commandLine, StepLog& log, bool& started);

    JUCE_DECLARE_NON_COPYABLE (DeviceCommandsRequest)
};

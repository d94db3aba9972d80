#pragma once

#include "BootModeRequest.h"
#include "CommandRunner.h"
#include "InstrumentConstants.h"
#include "PortsClassListing.h"

// Windows' way to the instrument: its serial port is found in the device listing, or in the
// Ports class where the listing command cannot list, and cmd.exe's mode command opens it at the
// instrument's boot request speed.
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

    // Whether a line ends in a device instance ID, such as USB\VID_16D0&PID_13A1\6&1A2B3C4D&0&0000:
    // an enumerator's name and at least two more parts, between backslashes. Every device block
    // of the listing has one, whatever the language of its labels; a usage text has none.
    bool endsInInstanceId (const juce::String& line);
}

class DeviceCommandsRequest final : public BootModeRequest
{
public:
    DeviceCommandsRequest (CommandRunner& runnerToUse, PortsClassListing& portsClassToUse);

    PortLookup findPort (StepLog& log) override;
    bool askForBootloader (const juce::String& port, StepLog& log) override;

private:
    CommandRunner& runner;
    PortsClassListing& portsClass;

    PortLookup findInPortsClass (bool listingStarted, StepLog& log);

    JUCE_DECLARE_NON_COPYABLE (DeviceCommandsRequest)
};

#include "DeviceCommandsRequest.h"

#include "DevicePortLookup.h"

namespace
{
    // The port name goes into a cmd.exe command line but comes from a listing the program does
    // not control, so only a plain COM port name may pass.
    bool isPlainComPortName (const juce::String& port)
    {
        return port.length() > 3
               && port.startsWithIgnoreCase ("COM")
               && port.substring (3).containsOnly ("0123456789");
    }
}

DeviceCommandsRequest::DeviceCommandsRequest (CommandRunner& runnerToUse) : runner (runnerToUse) {}

PortLookup DeviceCommandsRequest::findPort()
{
    childProcess = std::make_unique<juce::ChildProcess>();

    // A listing that cannot be started is not an error of its own: the mode command still runs.
    if (! runner.start (*childProcess, deviceCommands::listing))
        return PortLookup::couldNotLook();

    // A listing that never ends is ended at the limit and, like one without the instrument,
    // yields no port.
    const auto listing = runner.readAllOutput (*childProcess, deviceCommands::timeLimitMs);

    if (! listing.has_value())
        return PortLookup::notListed();

    const auto port = findDevicePort (*listing, instrument::deviceId);

    if (! isPlainComPortName (port))
        return PortLookup::notListed();

    return PortLookup::found (port);
}

bool DeviceCommandsRequest::askForBootloader (const juce::String& port)
{
    childProcess = std::make_unique<juce::ChildProcess>();

    if (! runner.start (*childProcess, deviceCommands::modeStart + port + deviceCommands::modeEnd))
        return false;

    // Waits for the command to end; what it says does not matter, but a command that had to be
    // ended at the limit cannot have opened the port.
    return runner.readAllOutput (*childProcess, deviceCommands::timeLimitMs).has_value();
}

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

    // What the record keeps of a listing: the instrument's blocks alone, nothing of other devices.
    juce::String instrumentPartOf (const juce::String& listing)
    {
        const auto blocks = findDeviceBlocks (listing, instrument::deviceId);

        if (! blocks.isEmpty())
            return blocks.joinIntoString ("\n");

        juce::StringArray lines;
        lines.addLines (listing.trimEnd());
        return "no block with " + juce::String (instrument::deviceId) + " among its " + juce::String (lines.size()) + " lines";
    }
}

DeviceCommandsRequest::DeviceCommandsRequest (CommandRunner& runnerToUse) : runner (runnerToUse) {}

// Runs the command on a new process and notes how it went: nothing when it could not be started
// or had to be ended at the time limit.
std::optional<juce::String> DeviceCommandsRequest::run (const juce::String& commandLine, StepLog& log, bool& started)
{
    childProcess = std::make_unique<juce::ChildProcess>();
    const auto startedAt = log.getElapsedMs();
    started = runner.start (*childProcess, commandLine);

    if (! started)
    {
        log.note (commandLine + ": could not be started");
        return std::nullopt;
    }

    const auto output = runner.readAllOutput (*childProcess, deviceCommands::timeLimitMs);
    const auto took = juce::String (log.getElapsedMs() - startedAt) + " ms";

    if (! output.has_value())
        log.note (commandLine + ": still running at the time limit, ended after " + took);
    else
        log.note (commandLine + ": exit code " + juce::String (runner.getExitCode (*childProcess)) + " after " + took);

    return output;
}

PortLookup DeviceCommandsRequest::findPort (StepLog& log)
{
    bool started = false;
    const auto listing = run (deviceCommands::listing, log, started);

    // A listing that cannot be started is not an error of its own: the mode command still runs.
    if (! started)
        return PortLookup::couldNotLook();

    // A listing that never ends is ended at the limit and, like one without the instrument,
    // yields no port.
    if (! listing.has_value())
        return PortLookup::notListed();

    log.note ("listing: " + instrumentPartOf (*listing));
    const auto port = findDevicePort (*listing, instrument::deviceId);

    if (! isPlainComPortName (port))
    {
        if (port.isNotEmpty())
            log.note ("listing: the port name " + port.quoted() + " is no plain COM port name");

        return PortLookup::notListed();
    }

    return PortLookup::found (port);
}

bool DeviceCommandsRequest::askForBootloader (const juce::String& port, StepLog& log)
{
    bool started = false;
    const auto output = run (deviceCommands::modeStart + port + deviceCommands::modeEnd, log, started);

    // What the command says does not matter to the update, only to the record; but a command
    // that had to be ended at the limit cannot have opened the port.
    if (output.has_value())
        log.note ("mode command said: " + (output->trim().isEmpty() ? juce::String ("nothing") : "\n" + output->trim()));

    return output.has_value();
}

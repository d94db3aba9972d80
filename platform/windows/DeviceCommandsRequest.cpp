#include "DeviceCommandsRequest.h"

#include "DevicePortLookup.h"
#include "NotedCommand.h"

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

    PortLookup checked (const juce::String& port, const juce::String& source, StepLog& log)
    {
        if (isPlainComPortName (port))
            return PortLookup::found (port);

        log.note (source + ": the port name " + port.quoted() + " is no plain COM port name");
        return PortLookup::notListed();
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

    bool holdsADeviceBlock (const juce::String& listing)
    {
        juce::StringArray lines;
        lines.addLines (listing);

        for (const auto& line : lines)
            if (deviceCommands::endsInInstanceId (line))
                return true;

        return false;
    }
}

bool deviceCommands::endsInInstanceId (const juce::String& line)
{
    juce::StringArray words;
    words.addTokens (line, " \t", {});
    words.removeEmptyStrings();

    if (words.isEmpty())
        return false;

    juce::StringArray parts;
    parts.addTokens (words[words.size() - 1], "\\", {});

    if (parts.size() < 3 || parts.contains ({}))
        return false;

    return parts[0].containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_");
}

DeviceCommandsRequest::DeviceCommandsRequest (CommandRunner& runnerToUse, PortsClassListing& portsClassToUse)
    : runner (runnerToUse), portsClass (portsClassToUse)
{
}

PortLookup DeviceCommandsRequest::findPort (StepLog& log)
{
    const auto listing = runNotedCommand (runner, deviceCommands::listing, CommandOutput::standardOutput, deviceCommands::timeLimitMs, log);

    if (listing.hasExited())
    {
        log.note ("listing: " + instrumentPartOf (listing.output));
        const auto port = findDevicePort (listing.output, instrument::deviceId);

        if (port.isNotEmpty())
            return checked (port, "listing", log);

        // A listing is only as good as the command that made it: one that ended well and lists
        // devices, without the instrument, says that it is not connected.
        if (listing.exitCode == 0 && holdsADeviceBlock (listing.output))
            return PortLookup::notListed();
    }

    // Not started, ended at the limit, failed, or no device listed at all: as on Windows 10
    // before version 1903, whose pnputil knows no /enum-devices and prints its usage.
    return findInPortsClass (listing.ending != CommandResult::Ending::notStarted, log);
}

PortLookup DeviceCommandsRequest::findInPortsClass (bool listingStarted, StepLog& log)
{
    const juce::String served = "Ports class through SetupAPI, as the listing could not list";
    const auto ports = portsClass.listPorts();

    if (! ports.has_value())
    {
        log.note (served + ": it could not be asked either");

        // With no listing at all the request still goes ahead, as when pnputil cannot be started.
        return listingStarted ? PortLookup::notListed() : PortLookup::couldNotLook();
    }

    // The instrument's ports alone, nothing of other devices.
    juce::Array<ListedPort> instruments;
    juce::StringArray seen;

    for (const auto& port : *ports)
    {
        if (port.instanceId.containsIgnoreCase (instrument::deviceId))
        {
            instruments.add (port);
            seen.add (port.instanceId + ": " + (port.portName.isEmpty() ? juce::String ("no port name") : "port name " + port.portName.quoted()));
        }
    }

    if (instruments.isEmpty())
    {
        log.note (served + ": no device with " + juce::String (instrument::deviceId) + " among its " + juce::String (ports->size()));
        return PortLookup::notListed();
    }

    log.note (served + ":\n" + seen.joinIntoString ("\n"));

    for (const auto& port : instruments)
        if (port.portName.isNotEmpty())
            return checked (port.portName, "Ports class", log);

    return PortLookup::notListed();
}

bool DeviceCommandsRequest::askForBootloader (const juce::String& port, StepLog& log)
{
    const auto result = runNotedCommand (runner, deviceCommands::modeStart + port + deviceCommands::modeEnd, CommandOutput::standardOutput,
                                         deviceCommands::timeLimitMs, log);

    // What the command says does not matter to the update, only to the record; but a command
    // that had to be ended at the limit cannot have opened the port.
    noteWhatItSaid ("mode command", result, log);
    return result.hasExited();
}

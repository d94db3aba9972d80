#include "DevicePortLookup.h"

namespace
{
    // Walks the lines of the blocks that belong to the device: from a line that holds deviceId up
    // to the next blank line. The visitor sees each with whether it is an identity line, and
    // returns false to stop.
    template <typename Visitor>
    void visitDeviceLines (const juce::String& listing, const juce::String& deviceId, Visitor&& visit)
    {
        // No identity names no device; every line would hold the empty one.
        if (deviceId.isEmpty())
            return;

        juce::StringArray lines;
        lines.addLines (listing);

        bool inBlock = false;

        for (const auto& line : lines)
        {
            if (line.containsIgnoreCase (deviceId))
            {
                inBlock = true;

                if (! visit (line, true))
                    return;

                continue;
            }

            // A blank line ends the device's block.
            if (line.trim().isEmpty())
                inBlock = false;

            if (inBlock && ! visit (line, false))
                return;
        }
    }
}

juce::String findDevicePort (const juce::String& listing, const juce::String& deviceId)
{
    juce::String port;

    visitDeviceLines (listing, deviceId, [&port] (const juce::String& line, bool isIdentity) {
        // The identity line itself never supplies the port.
        if (isIdentity)
            return true;

        const int open = line.indexOfIgnoreCase ("(COM");

        if (open >= 0)
        {
            const int close = line.indexOf (open, ")");

            if (close > open)
            {
                port = line.substring (open + 1, close).trim();
                return false;
            }
        }

        return true;
    });

    return port;
}

juce::StringArray findDeviceBlocks (const juce::String& listing, const juce::String& deviceId)
{
    juce::StringArray found;

    visitDeviceLines (listing, deviceId, [&found] (const juce::String& line, bool) {
        found.add (line);
        return true;
    });

    return found;
}

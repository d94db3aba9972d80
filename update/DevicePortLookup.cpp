#include "DevicePortLookup.h"

juce::String findDevicePort (const juce::String& listing, const juce::String& deviceId)
{
    juce::StringArray lines;
    lines.addLines (listing);

    bool inBlock = false;

    for (const auto& line : lines)
    {
        // The identity line itself never supplies the port.
        if (line.containsIgnoreCase (deviceId))
        {
            inBlock = true;
            continue;
        }

        if (! inBlock)
            continue;

        const int open = line.indexOfIgnoreCase ("(COM");

        if (open >= 0)
        {
            const int close = line.indexOf (open, ")");

            if (close > open)
                return line.substring (open + 1, close).trim();
        }

        // A blank line ends the device's block.
        if (line.trim().isEmpty())
            inBlock = false;
    }

    return {};
}

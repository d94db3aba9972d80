// Fuzzes the device port lookup with arbitrary listings and identity texts. Property: it never
// crashes, and a port it returns is "(COM..." text of the listing itself, opening parenthesis
// excluded, with no line break in it.

#include "update/DevicePortLookup.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Decoded as the program decodes a command's output (UTF-8 when valid, else Windows-1252);
    // the first line is the identity text, the rest the listing.
    const auto input = juce::String::createStringFromData (data, (int) size);
    const auto deviceId = input.upToFirstOccurrenceOf ("\n", false, false);
    const auto listing = input.fromFirstOccurrenceOf ("\n", false, false);

    const auto port = findDevicePort (listing, deviceId);

    if (port.isNotEmpty())
    {
        const bool fromTheListing = port.startsWithIgnoreCase ("COM")
                                 && listing.contains ("(" + port)
                                 && ! port.containsAnyOf ("\r\n");
        if (! fromTheListing)
            std::abort();
    }

    return 0;
}

// Fuzzes the device port lookup with arbitrary listings and identity texts. Property: it never
// crashes, and a port it returns is "(COM..." text of the listing itself, opening parenthesis
// excluded, with no line break in it.

#include "update/DevicePortLookup.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Decoded as the program gets a command's output, through ChildProcess's memory stream
    // (UTF-8 when valid, else Windows-1252). The stream matters: JUCE decodes an exact-size
    // buffer holding only a UTF-8 byte order mark by reading one byte past it, which the
    // stream's spare room absorbs. The first line is the identity text, the rest the listing.
    juce::MemoryOutputStream output;
    output.write (data, size);
    const auto input = output.toString();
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

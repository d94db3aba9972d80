// Fuzzes the decoding of a command's output and the device port lookup on it, with arbitrary
// bytes. Properties: nothing crashes; the decoded text keeps every ASCII character of the
// input, in order; and a port the lookup returns is
// "(COM..." text of the listing itself, opening parenthesis excluded, with no line break in it;
// the instrument's blocks kept for the record are lines of the listing, the first an identity
// line and none blank but an identity line.

#include "update/CommandOutput.h"
#include "update/DevicePortLookup.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
    // Whatever the encoding, ASCII bytes stand for themselves and no other byte becomes ASCII:
    // the ASCII characters of the text, in order, are those of the bytes.
    bool keepsEveryAsciiCharacter (const uint8_t* data, size_t size, const juce::String& text)
    {
        std::string fromBytes, fromText;

        for (size_t i = 0; i < size; ++i)
            if (data[i] != 0 && data[i] < 0x80)
                fromBytes += (char) data[i];

        for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
            if (*c < 0x80)
                fromText += (char) *c;

        return fromBytes == fromText;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Decoded as the program decodes what a command wrote. The first line is the identity text,
    // the rest the listing.
    const auto input = decodeCommandOutput (data, size);

    if (! keepsEveryAsciiCharacter (data, size, input))
        std::abort();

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

    const auto blocks = findDeviceBlocks (listing, deviceId);

    if (! blocks.isEmpty())
    {
        juce::StringArray lines;
        lines.addLines (listing);

        if (! blocks[0].containsIgnoreCase (deviceId))
            std::abort();

        for (const auto& line : blocks)
            if ((line.trim().isEmpty() && ! line.containsIgnoreCase (deviceId)) || ! lines.contains (line))
                std::abort();
    }

    return 0;
}

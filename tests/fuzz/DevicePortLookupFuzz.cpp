// Fuzzes the decoding of a command's output and the device port lookup on it, with arbitrary
// bytes, decoded both as Windows-1252 and through a double-byte code page (as the OEM code pages
// of East Asia are: a byte above 0x7F takes the next one with it, which may be ASCII), whose
// UTF-16 holds NULs and surrogates, paired or not. Properties: nothing crashes; the decoded text
// keeps every ASCII character of the input, or of the code page's decoding, in order, and
// invents none; and a port the lookup returns is "(COM..." text of the listing itself, opening
// parenthesis excluded, with no line break in it; the instrument's blocks kept for the record
// are lines of the listing, the first an identity line and none blank but an identity line.

#include "update/DevicePortLookup.h"
#include "update/OutsideText.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace
{
    std::string asciiOf (const juce::String& text)
    {
        std::string ascii;

        for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
            if (*c < 0x80)
                ascii += (char) *c;

        return ascii;
    }

    // Whatever the encoding, ASCII bytes stand for themselves and no other byte becomes ASCII:
    // the ASCII characters of the text, in order, are those of the bytes.
    bool keepsEveryAsciiCharacter (const uint8_t* data, size_t size, const juce::String& text)
    {
        std::string fromBytes;

        for (size_t i = 0; i < size; ++i)
            if (data[i] != 0 && data[i] < 0x80)
                fromBytes += (char) data[i];

        return fromBytes == asciiOf (text);
    }

    std::optional<std::u16string> doubleByteCodePage (const char* bytes, size_t count)
    {
        std::u16string units;

        for (size_t i = 0; i < count; ++i)
        {
            const auto byte = (unsigned char) bytes[i];
            units += byte >= 0x80 && i + 1 < count ? (char16_t) (byte << 8 | (unsigned char) bytes[++i]) : (char16_t) byte;
        }

        return units;
    }

    // What the code page decoded: its ASCII units kept in order, no other unit made ASCII.
    bool keepsTheCodePagesAscii (const std::u16string& units, const juce::String& text)
    {
        std::string fromUnits;

        for (auto unit : units)
            if (unit != 0 && unit < 0x80)
                fromUnits += (char) unit;

        return fromUnits == asciiOf (text);
    }

    void checkLookups (const juce::String& input);
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Decoded as the program decodes what a command wrote.
    const auto input = decodeOutsideText (data, size);

    if (! keepsEveryAsciiCharacter (data, size, input))
        std::abort();

    checkLookups (input);

    // Strict UTF-8 is read as such whatever the code page; anything else goes to the code page.
    std::optional<std::u16string> decoded;
    const auto inCodePage = decodeOutsideText (data, size, [&decoded] (const char* bytes, size_t count) {
        decoded = doubleByteCodePage (bytes, count);
        return decoded;
    });

    if (decoded.has_value() ? ! keepsTheCodePagesAscii (*decoded, inCodePage) : inCodePage != input)
        std::abort();

    checkLookups (inCodePage);
    return 0;
}

namespace
{
    // The first line is the identity text, the rest the listing.
    void checkLookups (const juce::String& input)
    {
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
    }
}

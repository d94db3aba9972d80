#include "OutsideText.h"

#include <utf8.h>

#include <algorithm>

namespace
{
    constexpr juce::juce_wchar replacementCharacter = 0xfffd;

    juce::juce_wchar fromWindows1252 (juce::uint8 byte)
    {
        if (byte == 0)
            return replacementCharacter;

        // JUCE gives BEL for the five bytes that the code page leaves undefined; Windows keeps
        // their values, and a byte outside ASCII must not turn into a character of it.
        const auto character = juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage (byte);
        return byte >= 0x80 && character < 0x80 ? (juce::juce_wchar) byte : character;
    }

    juce::String fromCharacters (juce::HeapBlock<juce::juce_wchar>& characters, size_t count)
    {
        characters[count] = 0;
        return juce::String (juce::CharPointer_UTF32 (characters));
    }

    bool isHighSurrogate (char16_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }
    bool isLowSurrogate (char16_t unit) { return unit >= 0xdc00 && unit <= 0xdfff; }
}

juce::String decodeOutsideText (const void* data, size_t size, const CodePageDecoder& decodeCodePage)
{
    auto* begin = static_cast<const char*> (data);
    auto* const end = begin + size;

    if (utf8::starts_with_bom (begin, end))
        begin += 3;

    // Not JUCE's own check: it lets overlong forms such as C0 80 through, which JUCE's string
    // code then takes for the end of the text, and an output in a code page holds such bytes as
    // ordinary characters.
    if (std::find (begin, end, '\0') == end && utf8::is_valid (begin, end))
        return juce::String::fromUTF8 (begin, (int) (end - begin));

    if (decodeCodePage != nullptr)
        if (const auto decoded = decodeCodePage (begin, static_cast<size_t> (end - begin)))
            return fromOutsideUtf16 (decoded->data(), decoded->size());

    juce::HeapBlock<juce::juce_wchar> characters (static_cast<size_t> (end - begin) + 1);
    size_t count = 0;

    for (auto* at = begin; at != end; ++at)
        characters[count++] = fromWindows1252 ((juce::uint8) *at);

    return fromCharacters (characters, count);
}

juce::String fromOutsideUtf16 (const char16_t* units, size_t count)
{
    juce::HeapBlock<juce::juce_wchar> characters (count + 1);
    size_t written = 0;

    for (size_t i = 0; i < count; ++i)
    {
        const auto unit = units[i];

        if (isHighSurrogate (unit) && i + 1 < count && isLowSurrogate (units[i + 1]))
        {
            characters[written++] = 0x10000 + (((juce::juce_wchar) unit - 0xd800) << 10) + ((juce::juce_wchar) units[i + 1] - 0xdc00);
            ++i;
        }
        else if (unit == 0 || isHighSurrogate (unit) || isLowSurrogate (unit))
        {
            characters[written++] = replacementCharacter;
        }
        else
        {
            characters[written++] = unit;
        }
    }

    return fromCharacters (characters, written);
}

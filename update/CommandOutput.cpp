#include "CommandOutput.h"

#include <utf8.h>

#include <algorithm>

namespace
{
    juce::juce_wchar fromWindows1252 (juce::uint8 byte)
    {
        if (byte == 0)
            return 0xfffd;

        // JUCE gives BEL for the five bytes that the code page leaves undefined; Windows keeps
        // their values, and a byte outside ASCII must not turn into a character of it.
        const auto character = juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage (byte);
        return byte >= 0x80 && character < 0x80 ? (juce::juce_wchar) byte : character;
    }
}

juce::String decodeCommandOutput (const void* data, size_t size)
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

    juce::HeapBlock<juce::juce_wchar> characters (static_cast<size_t> (end - begin) + 1);
    size_t count = 0;

    for (auto* at = begin; at != end; ++at)
        characters[count++] = fromWindows1252 ((juce::uint8) *at);

    characters[count] = 0;
    return juce::String (juce::CharPointer_UTF32 (characters));
}

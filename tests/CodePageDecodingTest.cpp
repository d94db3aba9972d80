#include "update/OutsideText.h"

#include "support/RowName.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

namespace
{
    // A small code page of the test's own, in the way of the OEM ones: 0x84 is "ä", 0x81 starts
    // a two-byte character, 0xF0 decodes to a character outside the BMP, 0xF1 to half of one,
    // 0xFF to nothing it can decode. It hands on every byte, a NUL as a NUL.
    std::optional<std::u16string> testCodePage (const char* bytes, size_t count)
    {
        std::u16string text;

        for (size_t i = 0; i < count; ++i)
        {
            const auto byte = (unsigned char) bytes[i];

            if (byte == 0xff)
                return std::nullopt;

            if (byte == 0x84)
                text += u'\u00e4';
            else if (byte == 0x81 && i + 1 < count)
                text += (char16_t) (0x3000 + (unsigned char) bytes[++i]);
            else if (byte == 0xf0)
                text += u"\U0001F3B9";
            else if (byte == 0xf1)
                text += (char16_t) 0xd83c;
            else
                text += (char16_t) byte;
        }

        return text;
    }

    struct Output
    {
        const char* what;
        std::string bytes;
        juce::String text;
    };

    class OutputInACodePage : public testing::TestWithParam<Output>
    {};

    // What is not strict UTF-8 is read in the code page that commands write in, every byte of
    // it, and nothing in it ends the text early or joins with what follows.
    TEST_P (OutputInACodePage, IsDecodedInItWithNothingLost)
    {
        const auto& bytes = GetParam().bytes;
        EXPECT_EQ (decodeOutsideText (bytes.data(), bytes.size(), testCodePage), GetParam().text);
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Outputs, OutputInACodePage, testing::Values (
        Output { "in the code page", "Ger\x84t (COM5)", utf8 ("Ger\xc3\xa4t (COM5)") },
        Output { "Windows-1252 would read it otherwise", "\x84", utf8 ("\xc3\xa4") },
        Output { "strict UTF-8 stays UTF-8", "Ger\xc3\xa4t", utf8 ("Ger\xc3\xa4t") },
        Output { "byte order mark dropped before the code page", "\xef\xbb\xbf\x84", utf8 ("\xc3\xa4") },
        Output { "two-byte character", "a\x81\x42z", utf8 ("a\xe3\x81\x82z") },
        Output { "NUL byte", std::string ("a\x84\0b", 4), utf8 ("a\xc3\xa4\xef\xbf\xbd" "b") },
        Output { "NUL as the last byte", std::string ("\x84\0", 2), utf8 ("\xc3\xa4\xef\xbf\xbd") },
        Output { "a character outside the BMP", "\xf0!", utf8 ("\xf0\x9f\x8e\xb9!") },
        Output { "half of one, before a NUL, does not swallow it", std::string ("\xf1\0x", 3), utf8 ("\xef\xbf\xbd\xef\xbf\xbdx") },
        Output { "half of one at the end", "x\xf1", utf8 ("x\xef\xbf\xbd") },
        Output { "what the code page cannot decode falls back to Windows-1252", "\x84\xff", utf8 ("\xe2\x80\x9e\xc3\xbf") },
        Output { "nothing", "", "" }),
        rowNameFrom (&Output::what));
    // clang-format on

    struct Units
    {
        const char* what;
        std::u16string units;
        juce::String text;
    };

    class OutsideUtf16 : public testing::TestWithParam<Units>
    {};

    // UTF-16 from outside (the registry, a code page's decoding) as text: every unit counted,
    // none read past the end.
    TEST_P (OutsideUtf16, BecomesTextOfExactlyItsUnits)
    {
        const auto& units = GetParam().units;
        EXPECT_EQ (fromOutsideUtf16 (units.data(), units.size()), GetParam().text);
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Values, OutsideUtf16, testing::Values (
        Units { "plain", u"COM5", "COM5" },
        Units { "Cyrillic", u"\u041f\u043e\u0440\u0442", utf8 ("\xd0\x9f\xd0\xbe\xd1\x80\xd1\x82") },
        Units { "NUL inside", std::u16string (u"CO\0M5", 5), utf8 ("CO\xef\xbf\xbdM5") },
        Units { "surrogate pair", u"\U0001F3B9", utf8 ("\xf0\x9f\x8e\xb9") },
        Units { "high surrogate at the end", std::u16string (u"COM5") + (char16_t) 0xd83c, utf8 ("COM5\xef\xbf\xbd") },
        Units { "low surrogate alone", std::u16string (1, (char16_t) 0xdf39) + u"x", utf8 ("\xef\xbf\xbdx") },
        Units { "two high surrogates", std::u16string (2, (char16_t) 0xd83c), utf8 ("\xef\xbf\xbd\xef\xbf\xbd") },
        Units { "empty", u"", "" }),
        rowNameFrom (&Units::what));
    // clang-format on
}

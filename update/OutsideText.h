#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <string>

// Decodes text of a code page into UTF-16, every byte of it (a NUL byte too); nothing when it
// cannot.
using CodePageDecoder = std::function<std::optional<std::u16string> (const char* bytes, size_t count)>;

// Text that comes from outside the program as bytes: what a command wrote to its standard
// output, or a file that the system or an earlier run wrote. Strict UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF, no NUL), after an optional byte order mark, is read as
// UTF-8; anything else in the given code page, or byte by byte in the Windows-1252 code page
// when none is given or it cannot decode the bytes. No byte of it ends the text early: a
// NUL byte becomes U+FFFD.
juce::String decodeOutsideText (const void* data, size_t size, const CodePageDecoder& decodeCodePage = nullptr);

// Text from UTF-16 that comes from outside (a code page's decoding, a registry value): a NUL or
// an unpaired surrogate becomes U+FFFD, so that nothing in it ends the text early or joins with
// what follows.
juce::String fromOutsideUtf16 (const char16_t* units, size_t count);

#pragma once

#include <juce_core/juce_core.h>

// The text of what a command wrote to its standard output. Strict UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF, no NUL), after an optional byte order mark, is read as
// UTF-8; anything else byte by byte in the Windows-1252 code page. Nothing the command wrote
// ends the text early: a NUL byte becomes U+FFFD.
juce::String decodeCommandOutput (const void* data, size_t size);

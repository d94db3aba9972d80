#pragma once

#include <juce_core/juce_core.h>

// Text that a test writes as UTF-8 bytes, as a system would hand it over.
inline juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

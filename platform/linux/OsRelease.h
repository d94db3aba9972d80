#pragma once

#include <juce_core/juce_core.h>

// The distribution's name for people (PRETTY_NAME, such as "Ubuntu 24.04.1 LTS") from the text
// of an os-release file: a shell-like assignment whose value may be quoted, with \ before a
// quote, $, ` or \ inside double quotes. Empty when the file names none.
juce::String readPrettyName (const juce::String& osRelease);

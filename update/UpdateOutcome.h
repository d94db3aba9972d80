#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// How an update ended, for the screen to show: one notice, perhaps a new status line, and what
// becomes of START and of the program.
struct UpdateOutcome
{
    juce::String noticeTitle, noticeMessage;
    std::optional<juce::String> statusText; // nothing: the status line stays as it is
    bool enablesStart = true;               // false: START stays as the update left it
    bool quits = false;                     // the program ends once the notice is closed
};

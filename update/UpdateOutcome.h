#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// How an update ended, for the screen to show: one notice, perhaps a new status line, and what
// becomes of START and of the program.
struct UpdateOutcome
{
    // A failure that leaves the status line as it is and START enabled for another try.
    static UpdateOutcome failed (juce::String title, juce::String message)
    {
        return { std::move (title), std::move (message), std::nullopt, true, false };
    }

    // A failure that the status line states too.
    static UpdateOutcome failedWithStatus (juce::String title, juce::String message, juce::String status)
    {
        return { std::move (title), std::move (message), std::move (status), true, false };
    }

    // The instrument took the image: START stays disabled and the program ends once the notice
    // is closed.
    static UpdateOutcome completed (juce::String message, juce::String status)
    {
        return { "COMPLETED", std::move (message), std::move (status), false, true };
    }

    juce::String noticeTitle, noticeMessage;
    std::optional<juce::String> statusText; // nothing: the status line stays as it is
    bool enablesStart = true;               // false: START stays as the update left it
    bool quits = false;                     // the program ends once the notice is closed
};

#pragma once

#include "update/StepLog.h"

// A step log that keeps what it is told, for a test to read, on a clock that stands still.
class CollectedNotes final : public StepLog
{
public:
    juce::StringArray notes;

    void note (const juce::String& step) override { notes.add (step); }
    juce::int64 getElapsedMs() override { return 0; }

    juce::String text() const { return notes.joinIntoString ("\n"); }
};

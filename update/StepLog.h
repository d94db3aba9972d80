#pragma once

#include <juce_core/juce_core.h>

// Where the update, and the way into the bootloader it uses, note what they saw and did, one step
// at a time: the record that the maker's support reads when an update has failed.
class StepLog
{
public:
    virtual ~StepLog() = default;

    virtual void note (const juce::String& step) = 0;

    // Since the update started, on the environment's clock: for a step to say how long it took.
    virtual juce::int64 getElapsedMs() = 0;
};

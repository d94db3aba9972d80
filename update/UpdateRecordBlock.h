#pragma once

#include <juce_core/juce_core.h>

// One run's block as the run goes along.
class UpdateRecordBlock
{
public:
    explicit UpdateRecordBlock (const juce::String& heading);

    void addFact (const juce::String& name, const juce::String& value);
    void addStep (juce::int64 millisecondsSinceStart, const juce::String& text);

    const juce::String& getText() const { return text; }

private:
    juce::String text;
};

#pragma once

#include <juce_core/juce_core.h>

// What the fakes of the update's seams were asked, in order. The clock, the record's place and
// the setting are no calls: the trace leaves them out, so that a run reads the same with a record
// as without.
struct CallTrace
{
    juce::StringArray calls;
};

#pragma once

#include <juce_core/juce_core.h>

// The scripted computer's clock: it moves only when the update pauses or a command runs, so that
// an update of minutes runs at once.
struct VirtualClock
{
    juce::int64 elapsedMs = 0;
};

#pragma once

#include <juce_core/juce_core.h>

// The mount points of a mounts table in the form of /proc/self/mounts, ascending by path
// ignoring case: on Linux these are the roots that may hold the instrument's boot drive.
juce::Array<juce::File> readMountPoints (const juce::File& mountsTable);

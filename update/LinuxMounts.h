#pragma once

#include <juce_core/juce_core.h>

// The mount points of a mounts table in the form of /proc/self/mounts where a removable drive
// can be: at or below /media, /run/media or /mnt, and not of a network file system. Ascending by
// path ignoring case: on Linux these are the roots that may hold the instrument's boot drive.
juce::Array<juce::File> findRemovableDriveRoots (const juce::File& mountsTable);

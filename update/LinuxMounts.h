#pragma once

#include <juce_core/juce_core.h>

// The mount points of a mounts table in the form of /proc/self/mounts where a removable drive
// can be: at or below /media, /run/media or /mnt, and not of a network file system. Ascending by
// path ignoring case: on Linux these are the roots that may hold the instrument's boot drive.
juce::Array<juce::File> findRemovableDriveRoots (const juce::File& mountsTable);

// Whether a mounts table lists the folder as a mount point. On Linux a drive is gone once its
// root is no longer mounted: a folder mounted by hand stays after unmounting.
bool isMountPoint (const juce::File& folder, const juce::File& mountsTable);

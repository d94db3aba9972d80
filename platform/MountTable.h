#pragma once

#include <juce_core/juce_core.h>

// Readers of a Linux mounts table in the form of /proc/self/mounts, given as its text.

// Its mount points where a removable drive can be: at or below /media, /run/media or /mnt, and
// not of a network file system. Ascending ignoring case: on Linux these are the roots that may
// hold the instrument's boot drive.
juce::StringArray findRemovableDriveMountPoints (const juce::String& mountTable);

// Whether it lists the path as a mount point. On Linux a drive is gone once its root is no
// longer mounted: a folder mounted by hand stays after unmounting.
bool listsMountPoint (const juce::String& mountTable, const juce::String& path);

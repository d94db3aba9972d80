#pragma once

#include "Mount.h"

#include <optional>

// Readers of a Linux mount table in the form of /proc/self/mountinfo, given as its text.

// The mount table's text as the file gives it; nothing, with the system's reason in the error,
// when it cannot be read, which must not look like a table without drives.
std::optional<juce::String> loadMountInfo (const juce::File& file, juce::String& error);

// Every whole line's mount, in the table's order, its mount point decoded.
juce::Array<Mount> readMountTable (const juce::String& mountInfo);

// The mounts where a removable drive can be: file systems on a block device at or below /media,
// /run/media or /mnt; of a mount point mounted more than once, the one on top; of a device
// mounted at several points, the first. Never one at or below a mount point that any line lists
// as an automount, a network or a FUSE file system: a look there wakes or waits on the share.
// Ascending by mount point ignoring case: on Linux these are the roots that may hold the
// instrument's boot drive.
juce::Array<Mount> findRemovableDriveMounts (const juce::String& mountInfo);

// The mount on top at the path, when the table lists the path as a mount point. On Linux a drive
// mounted by hand keeps its folder after unmounting, and its mount outlives its device.
std::optional<Mount> findMountAt (const juce::String& mountInfo, const juce::String& path);

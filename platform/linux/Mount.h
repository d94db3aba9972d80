#pragma once

#include <juce_core/juce_core.h>

// One line of a Linux mount table (/proc/self/mountinfo): where a file system is mounted, its
// type, and the number of the device that holds it.
struct Mount
{
    juce::String mountPoint, type;
    int major = 0, minor = 0; // major 0: a file system on no block device (a tmpfs, a share)

    bool isOnBlockDevice() const { return major != 0; }
};

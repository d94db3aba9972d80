#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The RP2040 boot ROM's drive as the kernel shows it in sysfs: a USB disk (2e8a:0003) whose
// partition holds the file system.
struct BootRomVolume
{
    juce::String name; // the block device's name, as under /dev
    int major = 0, minor = 0;
    juce::String usbPortPath;
};

// Whether the block device of that number is there: a mount outlives its device when it was
// mounted by hand, but /sys/dev/block/MAJ:MIN goes with the device.
bool blockDeviceExists (const juce::File& sysfsRoot, int major, int minor);

// The USB port path of the RP2040 boot ROM that holds the block device of that number; nothing
// when the device has gone or is not on a boot ROM.
std::optional<juce::String> findBootRomPortOf (const juce::File& sysfsRoot, int major, int minor);

// The block devices of RP2040 boot ROMs that hold a file system (each partition, or a disk
// without any), at the given USB port path or, when that is empty, at any; in name order.
juce::Array<BootRomVolume> findBootRomVolumes (const juce::File& sysfsRoot, const juce::String& usbPortPath);

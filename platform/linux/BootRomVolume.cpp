/*
 * Finds the block devices of RP2040 boot ROMs by going from a sysfs entry to the device's real
 * directory, and from there to the USB device it belongs to, whose IDs decide. Both lookups
 * resolve the sysfs root first and search with that, so that device and root are paths of the same
 * kind. Nothing is kept between calls: each reads sysfs as it stands.
 */
#include "BootRomVolume.h"

#include "InstrumentConstants.h"
#include "UsbDevice.h"

namespace
{
    juce::String deviceNumber (int major, int minor)
    {
        return juce::String (major) + ":" + juce::String (minor);
    }

    std::optional<UsbDevice> findBootRomOf (const juce::File& blockDevice, const juce::File& root)
    {
        const auto usb = findUsbDeviceOf (blockDevice, root);

        if (usb.has_value() && usb->hasIds (instrument::bootRomVendorId, instrument::bootRomProductId))
            return usb;

        return std::nullopt;
    }

    bool isPartition (const juce::File& blockDevice)
    {
        return blockDevice.getChildFile ("partition").existsAsFile();
    }

    // A disk's partitions are directories inside its own, told from its other children by their
    // "partition" file.
    bool hasPartitions (const juce::File& disk)
    {
        for (const auto& child : disk.findChildFiles (juce::File::findDirectories, false))
            if (isPartition (child))
                return true;

        return false;
    }

    // Kernel names are short words of letters, digits and a few marks; only such a name becomes a
    // path under /dev that a command is given.
    bool isPlainDeviceName (const juce::String& name)
    {
        return name.isNotEmpty() && name.length() <= 32 && name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-");
    }
}

bool blockDeviceExists (const juce::File& sysfsRoot, int major, int minor)
{
    return sysfsRoot.getChildFile ("dev/block/" + deviceNumber (major, minor)).exists();
}

std::optional<juce::String> findBootRomPortOf (const juce::File& sysfsRoot, int major, int minor)
{
    const auto root = resolveLinks (sysfsRoot);
    const auto device = resolveLinks (root.getChildFile ("dev/block/" + deviceNumber (major, minor)));

    if (device == juce::File())
        return std::nullopt;

    if (const auto bootRom = findBootRomOf (device, root))
        return bootRom->portPath;

    return std::nullopt;
}

juce::Array<BootRomVolume> findBootRomVolumes (const juce::File& sysfsRoot, const juce::String& usbPortPath)
{
    const auto root = resolveLinks (sysfsRoot);
    // The entries are symbolic links, so files and directories are both asked for.
    auto entries = root.getChildFile ("class/block").findChildFiles (juce::File::findDirectories | juce::File::findFiles, false);
    entries.sort();

    juce::Array<BootRomVolume> volumes;

    for (const auto& entry : entries)
    {
        const auto device = resolveLinks (entry);
        const auto bootRom = device == juce::File() ? std::nullopt : findBootRomOf (device, root);

        if (! bootRom.has_value() || (usbPortPath.isNotEmpty() && bootRom->portPath != usbPortPath))
            continue;

        // With sda and its partition sda1, sda is passed over and sda1 kept; a disk without
        // partitions is kept itself.
        if (! isPlainDeviceName (entry.getFileName()) || (! isPartition (device) && hasPartitions (device)))
            continue;

        // The file reads "8:1" and a newline, which has to go or the digit check would refuse the
        // minor number. A file that cannot be read gives empty text, and the device is skipped.
        const auto number = device.getChildFile ("dev").loadFileAsString().trim();
        const auto major = number.upToFirstOccurrenceOf (":", false, false);
        const auto minor = number.fromFirstOccurrenceOf (":", false, false);

        if (major.isEmpty() || minor.isEmpty() || ! major.containsOnly ("0123456789") || ! minor.containsOnly ("0123456789"))
            continue;

        volumes.add ({ entry.getFileName(), major.getIntValue(), minor.getIntValue(), bootRom->portPath });
    }

    return volumes;
}

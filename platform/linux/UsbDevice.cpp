/*
 * Follows symbolic links to real paths, and climbs from a sysfs device folder to the nearest one
 * holding an idVendor file, which is taken as the USB device.
 */
#include "UsbDevice.h"

#include <climits>
#include <cstdlib>

juce::File resolveLinks (const juce::File& file)
{
    char resolved[PATH_MAX];

    if (realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};

    return juce::File (juce::String::fromUTF8 (resolved));
}

std::optional<UsbDevice> findUsbDeviceOf (const juce::File& sysfsDevice, const juce::File& sysfsRoot)
{
    // The root is no child of itself, so the climb ends there without examining it.
    for (auto folder = sysfsDevice; folder.isAChildOf (sysfsRoot); folder = folder.getParentDirectory())
    {
        const auto vendor = folder.getChildFile ("idVendor");

        if (vendor.existsAsFile())
            return UsbDevice { folder.getFileName(), vendor.loadFileAsString().trim(),
                               folder.getChildFile ("idProduct").loadFileAsString().trim() };
    }

    return std::nullopt;
}

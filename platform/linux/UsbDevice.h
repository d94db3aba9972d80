#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// A USB device as sysfs shows it: a folder named after the USB port path it is plugged into
// (such as "1-2" or "3-1.4"), holding its vendor and product IDs.
struct UsbDevice
{
    juce::String portPath, vendorId, productId;

    bool hasIds (const char* vendor, const char* product) const
    {
        return vendorId.equalsIgnoreCase (vendor) && productId.equalsIgnoreCase (product);
    }
};

// The file or folder with its symbolic links resolved; an empty File when it does not exist.
juce::File resolveLinks (const juce::File& file);

// The USB device that a sysfs device (a tty's interface, a block device) belongs to: the
// device's folder or the nearest of its parents below the sysfs root that carries USB IDs.
// Nothing for a device that is not on USB.
std::optional<UsbDevice> findUsbDeviceOf (const juce::File& sysfsDevice, const juce::File& sysfsRoot);

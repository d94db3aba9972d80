#pragma once

#include "HostView.h"

// The port as a Linux machine shows a USB CDC device: /dev/<tty> links to the line's device,
// and sysfs holds class/tty/<tty> leading to a USB interface under a device with the
// instrument's vendor and product IDs. Meant for a private mount namespace whose /dev and /sys
// are the test's own.
class LinuxPort final : public HostPort
{
public:
    LinuxPort (std::filesystem::path devFolder, std::filesystem::path sysfsRoot, std::string ttyName,
               std::string serialNumber, const std::string& usbPort);

    void removeLeftovers() override;
    void show (const std::string& devicePath) override;
    void hide() override;

private:
    std::filesystem::path dev, sysfs, usbDevice;
    std::string tty, serial;
};

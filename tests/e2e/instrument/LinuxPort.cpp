/*
 * Makes a tty look like a plugged-in USB serial device by writing a small sysfs tree with links to
 * it, and takes it all away again. show() fills in sysfs before it makes the /dev link, and hide()
 * removes the /dev link first, so that a tty found in /dev has its sysfs entries behind it.
 */
#include "LinuxPort.h"
#include "SysfsAttribute.h"

namespace fs = std::filesystem;

namespace
{
    void replaceWithLink (const fs::path& target, const fs::path& link)
    {
        const auto temporary = link.string() + ".new";
        std::error_code ignored;
        fs::remove (temporary, ignored);
        fs::create_symlink (target, temporary);
        // Renaming over the old link swaps it in one step: a reader finds the old target or the
        // new one, with no gap between.
        fs::rename (temporary, link);
    }
}

LinuxPort::LinuxPort (fs::path devFolder, fs::path sysfsRoot, std::string ttyName, std::string serialNumber, const std::string& usbPort)
    : dev (std::move (devFolder)),
      sysfs (std::move (sysfsRoot)),
      usbDevice (sysfs / "devices/pci0000:00/0000:00:14.0/usb1" / usbPort),
      tty (std::move (ttyName)),
      serial (std::move (serialNumber))
{
}

void LinuxPort::removeLeftovers()
{
    hide();
}

void LinuxPort::show (const std::string& devicePath)
{
    // As the kernel lays it out: the tty's folder sits under the USB interface, and its
    // "device" link leads back up to that interface.
    const auto interface = usbDevice / (usbDevice.filename().string() + ":1.0");
    const auto ttyFolder = interface / "tty" / tty;
    fs::create_directories (ttyFolder);
    writeSysfsAttribute (usbDevice / "idVendor", "16d0");
    writeSysfsAttribute (usbDevice / "idProduct", "13a1");
    writeSysfsAttribute (usbDevice / "serial", serial);
    writeSysfsAttribute (interface / "bInterfaceClass", "02");
    replaceWithLink (fs::path ("../../..") / interface.filename(), ttyFolder / "device");

    fs::create_directories (sysfs / "class/tty");
    replaceWithLink (fs::relative (ttyFolder, sysfs / "class/tty"), sysfs / "class/tty" / tty);
    replaceWithLink (devicePath, dev / tty);
}

void LinuxPort::hide()
{
    std::error_code ignored;
    fs::remove (dev / tty, ignored);
    fs::remove (sysfs / "class/tty" / tty, ignored);
    // Takes the whole USB device folder, so it must run before a LoopDisk at the same USB port is
    // shown.
    fs::remove_all (usbDevice, ignored);
}

#pragma once

// What the updater relies on from the instrument, written down once: how it shows up in
// normal mode, how it is asked for its bootloader, how the bootloader's drive is recognised,
// and how long the update waits for each of its steps.
namespace instrument
{
    // Joined into the notices the user reads.
    inline constexpr const char* instrumentName = "VORLAN RX47";

    // Normal mode: a USB serial device (vendor 0x16D0, product 0x13A1).
    inline constexpr const char* deviceId = "VID_16D0&PID_13A1"; // as a Windows device instance path writes it
    inline constexpr const char* usbVendorId = "16d0";           // as sysfs writes it
    inline constexpr const char* usbProductId = "13a1";

    // Opening the port at this speed makes the instrument restart into its UF2 bootloader.
    inline constexpr int bootRequestBaudRate = 1200;

    // In its bootloader the instrument is the RP2040 boot ROM's USB device (as sysfs writes the
    // IDs), on the USB port where its normal mode was. Every RP2040 board's boot ROM is the same.
    inline constexpr const char* bootRomVendorId = "2e8a";
    inline constexpr const char* bootRomProductId = "0003";

    // The bootloader's drive holds this file in its root, mentioning one of the two marks.
    inline constexpr const char* infoFileName = "INFO_UF2.TXT";
    inline constexpr const char* firstMark = "Raspberry Pi";
    inline constexpr const char* secondMark = "RP2";

    // The image is written into the drive's root under this name.
    inline constexpr const char* firmwareFileName = "VorlanRX47.uf2";

    // Timing: a pause after each step of the boot request, then up to five lookups one second apart for the
    // drive to appear, and again for it to go once it has the image.
    inline constexpr int pauseAfterBootStepMs = 500;
    inline constexpr int pauseBetweenLooksMs = 1000;
    inline constexpr int lookLimit = 5;
}

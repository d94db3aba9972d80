#pragma once

#include <filesystem>
#include <string>

// How the simulated instrument misbehaves, if at all.
enum class Fault
{
    none,
    ignoreRequest,      // never answers the 1200-baud request
    ignoreFirstRequest, // answers the second 1200-baud request, not the first
    lateDrive,          // its drive shows only after lateDelayMs
    driveStays,         // keeps its drive after taking the image
    absent,             // not connected at all
    alreadyBoot,        // in its bootloader from the start
    readOnlyDrive       // its drive is mounted read-only (Linux host only)
};

// Who mounts the boot drive on a Linux desktop (see LinuxDrive).
enum class MountedBy
{
    desktop,
    hand,
    handOnce,
    nobody
};

// Whom the instrument is shown to: Wine's prefix, or a Linux mount namespace of the test's own.
enum class Host
{
    wine,
    linuxDesktop
};

const char* nameOf (Fault fault);

struct Options
{
    Fault fault = Fault::none;
    std::string port = "COM5"; // under Wine; a tty's name such as ttyACM0 on Linux
    char drive = 'E';
    std::string serial = "RX47-0A1B2C3D";
    Host host = Host::wine;
    std::string helper;
    std::string wine;
    std::filesystem::path driveAt = "/media/root/RPI-RP2";
    MountedBy mountedBy = MountedBy::desktop;
    std::filesystem::path alsoMountedAt; // Linux: a second mount of the drive, by hand
    std::string usbPort = "1-2";         // the USB port path where a Linux host sees the instrument
    int bootDelayMs = 1000;              // from the host closing the port to the drive shown: between the
                                         // first two lookups (0.5 and 1.5 s)
    int lateDelayMs = 4000;              // between the fourth and fifth lookups
    int removeDelayMs = 1400;            // from the image's last byte: gone near 1.5 s, between the
                                         // looks at 1 and 2 s after the write
    int returnDelayMs = 500;             // restarted firmware enumerating again
    std::filesystem::path work, reference;
};

// The command line, read once; a bad one ends the program with its usage.
Options parseOptions (int argc, char** argv);

#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The RP2040 boot ROM's USB disk as a Linux kernel shows it, made of loop devices: a disk with
// one partition that holds the file system labelled RPI-RP2 (ext2, as these machines' kernels
// have no FAT driver), its sysfs entries below the boot ROM's USB device (2e8a:0003) at the
// given USB port, and the /dev nodes and /dev/disk links that udev makes. Needs a private mount
// namespace whose /dev and /sys are the test's own, /dev/loop-control in it, and the right to
// mount there. The loops detach themselves (autoclear) once neither this object nor a mount
// holds them, so nothing outlives the test's namespace.
class LoopDisk
{
public:
    struct Place
    {
        std::filesystem::path dev, sysfs;
        std::string usbPort; // such as "1-2"
        std::string serial;
    };

    // The image file is made in the given folder, which should be in memory (the updater flushes
    // what it writes, and a busy disk would hold that up), and removed again at once: the loops
    // keep it while they need it.
    LoopDisk (const Place& place, const std::filesystem::path& folder);
    ~LoopDisk();

    LoopDisk (const LoopDisk&) = delete;
    LoopDisk& operator= (const LoopDisk&) = delete;

    // The partition's loop device, which mounts it, and its device number ("7:12").
    std::filesystem::path partitionLoopNode() const;
    std::string partitionNumber() const;

    // The kernel's and udev's entries for the disk appear; removed again as when the device goes,
    // whoever still has it mounted.
    void showToHost();
    void hideFromHost();

private:
    Place place;
    int imageFd = -1, diskLoop = -1, partitionLoop = -1;
    int diskMinor = -1, partitionMinor = -1;
    std::string disk;
    bool shown = false;

    int attach (std::uint64_t offset, std::uint64_t size, int& minor);
    std::filesystem::path usbDevice() const;
};

// Runs a program with the given arguments and waits for it; false when it failed.
bool runProgram (const std::vector<std::string>& arguments);

/*
 * Builds a small partitioned disk from an image file and two loop devices, one over the whole
 * image and one over the partition alone, and puts a file system on the partition. The constructor
 * does all of this, so the disk can be mounted before any host entry exists. showToHost() adds
 * only the sysfs entries, nodes and links that lead to those loops, and hideFromHost() takes them
 * away without detaching the loops.
 */
#include "LoopDisk.h"
#include "SysfsAttribute.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/loop.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace
{
    constexpr int loopMajor = 7;
    constexpr std::uint64_t sectorSize = 512;
    constexpr std::uint64_t partitionStart = 2048 * sectorSize; // where partitioning tools begin
    // The partition starts at byte 1,048,576, so with these 3 MiB after it the image is 4 MiB, or
    // 8192 sectors.
    constexpr std::uint64_t partitionSize = 3 * 1024 * 1024;

    [[noreturn]] void fail (const std::string& what)
    {
        throw std::runtime_error (what + ": " + std::strerror (errno));
    }

    void link (const fs::path& target, const fs::path& at)
    {
        std::error_code ignored;
        fs::remove (at, ignored);
        fs::create_directories (at.parent_path());
        fs::create_symlink (target, at);
    }

    // A master boot record with one FAT16 (LBA) partition, as the boot ROM's disk has.
    void writePartitionTable (int fd)
    {
        unsigned char record[512] = {};
        // The first of the table's four 16-byte entries; the others stay zero, which marks them
        // unused.
        unsigned char* entry = record + 446;
        entry[4] = 0x0e;
        // Little-endian whatever the machine: the start sector, 2048 or 0x800, is stored as 00 08
        // 00 00.
        const auto put32 = [] (unsigned char* at, std::uint32_t value) {
            for (int i = 0; i < 4; ++i)
                at[i] = static_cast<unsigned char> (value >> (8 * i));
        };
        put32 (entry + 8, static_cast<std::uint32_t> (partitionStart / sectorSize));
        put32 (entry + 12, static_cast<std::uint32_t> (partitionSize / sectorSize));
        record[510] = 0x55;
        record[511] = 0xaa;

        if (pwrite (fd, record, sizeof (record), 0) != static_cast<ssize_t> (sizeof (record)))
            fail ("writing the partition table");
    }

    // A kernel-like name for the disk that no other disk of the test has: the loop's number
    // picks the letter, and a loop is not handed out again while anything holds it.
    std::string diskName (int minor)
    {
        // Minor 12 gives 'b' + 12, so sdn. The remainder keeps the letter within b to z, and sda
        // is not used.
        return std::string ("sd") + static_cast<char> ('b' + minor % 25);
    }
}

// Looks the program up in PATH and hands it this process's environment. The first argument is the
// program itself, so the list must not be empty. A program that cannot start, exits with a
// non-zero status or dies by a signal gives false.
bool runProgram (const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    pid_t child = -1;
    if (posix_spawnp (&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;

    int status = 0;
    // A signal can interrupt the wait before the child ends, so the wait is taken up again.
    while (waitpid (child, &status, 0) < 0 && errno == EINTR)
    {}
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

LoopDisk::LoopDisk (const Place& placeToUse, const fs::path& folder) : place (placeToUse)
{
    fs::create_directories (folder);
    const auto image = folder / ("boot-rom-disk-" + std::to_string (getpid()) + "-" + place.usbPort + ".img");
    imageFd = open (image.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::error_code ignored;
    // Unlinked right after opening: the descriptor, and later the loops, keep the data, and no
    // file name is left to clean up.
    fs::remove (image, ignored);
    if (imageFd < 0 || ftruncate (imageFd, static_cast<off_t> (partitionStart + partitionSize)) != 0)
        fail ("making " + image.string());

    writePartitionTable (imageFd);
    // Both loops share one image. The first has neither offset nor size limit; the second begins 1
    // MiB in and covers 3 MiB, so mkfs, which gets the second, cannot reach the partition table.
    diskLoop = attach (0, 0, diskMinor);
    partitionLoop = attach (partitionStart, partitionSize, partitionMinor);
    disk = diskName (diskMinor);

    if (! runProgram ({ "mkfs.ext2", "-q", "-F", "-b", "1024", "-L", "RPI-RP2", partitionLoopNode().string() }))
        throw std::runtime_error ("mkfs.ext2 failed on " + partitionLoopNode().string());
}

fs::path LoopDisk::partitionLoopNode() const
{
    return place.dev / ("loop" + std::to_string (partitionMinor));
}

LoopDisk::~LoopDisk()
{
    hideFromHost();

    // If a mount still holds the partition's loop, closing it here does not detach it; autoclear
    // does that once the mount goes.
    for (const int fd : { partitionLoop, diskLoop, imageFd })
        if (fd >= 0)
            close (fd);

    std::error_code ignored;
    fs::remove (place.dev / ("loop" + std::to_string (partitionMinor)), ignored);
    fs::remove (place.dev / ("loop" + std::to_string (diskMinor)), ignored);
}

// A free loop device over part of the image, detaching itself once nothing holds it. Other
// programs on the machine take loops too: one taken between the look and the claim is skipped.
int LoopDisk::attach (std::uint64_t offset, std::uint64_t size, int& minor)
{
    const int control = open ((place.dev / "loop-control").c_str(), O_RDWR | O_CLOEXEC);
    if (control < 0)
        fail ("opening loop-control");

    for (int tries = 0; tries < 20; ++tries)
    {
        // Only names a free number and reserves nothing; LOOP_CONFIGURE below makes the claim.
        minor = ioctl (control, LOOP_CTL_GET_FREE);
        if (minor < 0)
            break;

        const auto node = place.dev / ("loop" + std::to_string (minor));
        std::error_code ignored;
        // An old node of that name has to go, as mknod fails on a path that exists.
        fs::remove (node, ignored);
        if (mknod (node.c_str(), S_IFBLK | 0600, makedev (loopMajor, static_cast<unsigned int> (minor))) != 0)
            break;

        const int loop = open (node.c_str(), O_RDWR | O_CLOEXEC);
        loop_config config {};
        config.fd = static_cast<__u32> (imageFd);
        config.info.lo_offset = offset;
        config.info.lo_sizelimit = size;
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;

        if (loop >= 0 && ioctl (loop, LOOP_CONFIGURE, &config) == 0)
        {
            close (control);
            // The caller must keep this descriptor open: with autoclear, the loop detaches when
            // its last holder closes it.
            return loop;
        }

        if (loop >= 0)
            close (loop);
        if (errno != EBUSY)
            break;
    }

    close (control);
    fail ("attaching a loop device");
}

std::string LoopDisk::partitionNumber() const
{
    return std::to_string (loopMajor) + ":" + std::to_string (partitionMinor);
}

fs::path LoopDisk::usbDevice() const
{
    return place.sysfs / "devices/pci0000:00/0000:00:14.0/usb1" / place.usbPort;
}

void LoopDisk::showToHost()
{
    // Set before anything is made, so that if a step below throws, the destructor still clears
    // away what was made.
    shown = true;
    const auto usb = usbDevice();
    const auto interface = usb / (place.usbPort + ":1.0");
    // For port 1-2 and disk sdn this ends in 1-2/1-2:1.0/host6/target6:0:0/6:0:0:0/block/sdn, so
    // walking up from the block device reaches the USB device and its IDs.
    const auto diskFolder = interface / "host6/target6:0:0/6:0:0:0/block" / disk;
    const auto partitionFolder = diskFolder / (disk + "1");
    fs::create_directories (partitionFolder);

    writeSysfsAttribute (usb / "idVendor", "2e8a");
    writeSysfsAttribute (usb / "idProduct", "0003");
    writeSysfsAttribute (usb / "serial", place.serial);
    writeSysfsAttribute (interface / "bInterfaceClass", "08");
    writeSysfsAttribute (diskFolder / "dev", std::to_string (loopMajor) + ":" + std::to_string (diskMinor));
    writeSysfsAttribute (diskFolder / "size", std::to_string ((partitionStart + partitionSize) / sectorSize));
    writeSysfsAttribute (diskFolder / "removable", "1");
    writeSysfsAttribute (partitionFolder / "dev", partitionNumber());
    writeSysfsAttribute (partitionFolder / "partition", "1");
    writeSysfsAttribute (partitionFolder / "start", std::to_string (partitionStart / sectorSize));
    writeSysfsAttribute (partitionFolder / "size", std::to_string (partitionSize / sectorSize));

    const auto classBlock = place.sysfs / "class/block";
    const auto devBlock = place.sysfs / "dev/block";
    link (fs::relative (diskFolder, classBlock), classBlock / disk);
    link (fs::relative (partitionFolder, classBlock), classBlock / (disk + "1"));
    link (fs::relative (diskFolder, devBlock), devBlock / (std::to_string (loopMajor) + ":" + std::to_string (diskMinor)));
    link (fs::relative (partitionFolder, devBlock), devBlock / partitionNumber());

    // udev's nodes and links.
    for (const auto& [name, minor] : { std::pair { disk, diskMinor }, std::pair { disk + "1", partitionMinor } })
    {
        std::error_code ignored;
        fs::remove (place.dev / name, ignored);
        // The same major and minor as the loop's own node, so opening sdn1 reaches the partition's
        // loop.
        if (mknod ((place.dev / name).c_str(), S_IFBLK | 0660, makedev (loopMajor, static_cast<unsigned int> (minor))) != 0)
            fail ("making /dev/" + name);
    }
    const auto id = "usb-RPI_RP2_" + place.serial + "-0:0";
    link ("../../" + disk, place.dev / "disk/by-id" / id);
    link ("../../" + disk + "1", place.dev / "disk/by-id" / (id + "-part1"));
    link ("../../" + disk + "1", place.dev / "disk/by-label/RPI-RP2");
}

void LoopDisk::hideFromHost()
{
    // A second call, such as the destructor's after an explicit hide, does nothing.
    if (! shown)
        return;

    shown = false;
    std::error_code ignored;
    const auto id = "usb-RPI_RP2_" + place.serial + "-0:0";

    for (const auto& path : { place.dev / "disk/by-label/RPI-RP2", place.dev / "disk/by-id" / (id + "-part1"), place.dev / "disk/by-id" / id,
                              place.dev / (disk + "1"), place.dev / disk, place.sysfs / "class/block" / (disk + "1"),
                              place.sysfs / "class/block" / disk, place.sysfs / "dev/block" / partitionNumber(),
                              place.sysfs / "dev/block" / (std::to_string (loopMajor) + ":" + std::to_string (diskMinor)) })
    {
        // Another disk's label link has taken the name meanwhile: it stays.
        if (path.filename() == "RPI-RP2" && fs::read_symlink (path, ignored) != fs::path ("../../" + disk + "1"))
            continue;
        // Errors are passed over so that the rest still goes. A node can be removed while the disk
        // is mounted, as the mount holds the loop and not the name.
        fs::remove (path, ignored);
    }

    fs::remove_all (usbDevice(), ignored);
}

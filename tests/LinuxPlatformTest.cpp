/*
 * The tests cover how a boot ROM's drive is found and mounted on Linux, along with the
 * instrument's tty, the serial touch and the system's name. A sysfs tree in a temporary folder
 * stands in for the kernel's, and its volumes are looked up by USB port or by device number. The
 * mounter's tests call it once per look with the volumes and mounts of that moment; it remembers
 * earlier looks, so the order and number of calls decide whether udisksctl is asked. A scripted
 * runner answers instead of udisksctl and records each command line.
 */
#include "platform/linux/OsRelease.h"
#include "platform/linux/BootDriveMounter.h"
#include "platform/linux/BootRomVolume.h"
#include "platform/linux/SerialPort.h"

#include "support/CollectedNotes.h"
#include "support/RowName.h"
#include "support/TemporaryFolder.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace
{
    // A small sysfs: each tty's "device" link leads to a USB interface whose parent folder,
    // the USB device, carries the vendor and product IDs.
    class SysfsTree : public testing::Test
    {
    protected:
        // The test framework builds a new fixture for each test, so every test starts with an
        // empty tree.
        TemporaryFolder sys;

        void addUsbTty (const juce::String& tty, const juce::String& usbDevice, const juce::String& vendor, const juce::String& product)
        {
            const auto device = sys / ("devices/pci0000:00/usb1/" + usbDevice);
            const auto interface = device.getChildFile (usbDevice + ":1.0");
            // Creating the deepest folder also creates the interface and device folders above it.
            interface.getChildFile ("tty/" + tty).createDirectory();
            device.getChildFile ("idVendor").replaceWithText (vendor + "\n");
            device.getChildFile ("idProduct").replaceWithText (product + "\n");

            (sys / "class/tty").createDirectory();
            interface.getChildFile ("tty/" + tty).createSymbolicLink (sys / ("class/tty/" + tty), true);
            // This link closes the path the lookup needs: from class/tty/<tty> through "device" to
            // the interface, then to its parent for the IDs.
            interface.createSymbolicLink (interface.getChildFile ("tty/" + tty + "/device"), true);
        }

        // A USB disk as the kernel shows it: the disk below the USB device's mass storage
        // interface, each partition a folder of the disk's, and each reachable through
        // class/block/<name> and dev/block/MAJ:MIN. Gives the USB device's folder.
        juce::File addUsbDisk (const juce::String& usbDevice, const juce::String& vendor, const juce::String& product,
                               const juce::String& disk, int major, int firstMinor, int partitions)
        {
            const auto device = sys / ("devices/pci0000:00/usb1/" + usbDevice);
            device.createDirectory();
            device.getChildFile ("idVendor").replaceWithText (vendor + "\n");
            device.getChildFile ("idProduct").replaceWithText (product + "\n");
            // The disk lies several folders below the USB device, so its IDs are found by
            // climbing, not at a fixed parent as with a tty.
            const auto diskFolder = device.getChildFile (usbDevice + ":1.0/host6/target6:0:0/6:0:0:0/block/" + disk);

            addBlockDevice (diskFolder, disk, major, firstMinor);
            // Partition n takes the minor number firstMinor + n: sdb at 8:16 has sdb1 at 8:17.
            // With no partitions the loop is skipped and the disk stands alone.
            for (int n = 1; n <= partitions; ++n)
            {
                const auto partition = diskFolder.getChildFile (disk + juce::String (n));
                addBlockDevice (partition, partition.getFileName(), major, firstMinor + n);
                // As in sysfs, a partition's folder has this file and a whole disk's does not.
                partition.getChildFile ("partition").replaceWithText (juce::String (n) + "\n");
            }

            return device;
        }

        // Disks and partitions are entered alike: a "dev" file with the number, and two links to
        // the same folder, one by name and one by number. The links let a lookup start either from
        // a listing or from a mount's device number.
        void addBlockDevice (const juce::File& folder, const juce::String& name, int major, int minor)
        {
            const auto number = juce::String (major) + ":" + juce::String (minor);
            folder.createDirectory();
            folder.getChildFile ("dev").replaceWithText (number + "\n");
            (sys / "class/block").createDirectory();
            (sys / "dev/block").createDirectory();
            folder.createSymbolicLink (sys / ("class/block/" + name), true);
            folder.createSymbolicLink (sys / ("dev/block/" + number), true);
        }

        // The device has gone: the kernel removes its entries, whoever still has it mounted.
        void removeBlockDevice (const juce::String& name, int major, int minor)
        {
            (sys / ("class/block/" + name)).deleteFile();
            (sys / ("dev/block/" + juce::String (major) + ":" + juce::String (minor))).deleteFile();
        }

        // Turns each volume into one line, such as "sdb1 8:17 1-2", so that one comparison checks
        // the name, the number, the port and the order together.
        juce::StringArray volumesAt (const juce::String& usbPortPath)
        {
            juce::StringArray found;
            for (const auto& volume : findBootRomVolumes (sys.get(), usbPortPath))
                found.add (volume.name + " " + juce::String (volume.major) + ":" + juce::String (volume.minor) + " " + volume.usbPortPath);
            return found;
        }

        void addVirtualTty (const juce::String& tty)
        {
            const auto virtualTty = sys / ("devices/virtual/tty/" + tty);
            virtualTty.createDirectory();
            (sys / "class/tty").createDirectory();
            virtualTty.createSymbolicLink (sys / ("class/tty/" + tty), true);
        }
    };

    TEST_F (SysfsTree, FindsTheInstrumentsTtyAmongOtherSerialDevices)
    {
        addVirtualTty ("tty0");
        addUsbTty ("ttyACM0", "1-1", "2e8a", "000a"); // another USB serial device
        addUsbTty ("ttyUSB0", "1-2", "0403", "6001");
        addUsbTty ("ttyACM1", "1-3", "16d0", "13A1");

        const auto tty = findInstrumentTty (sys.get());
        EXPECT_EQ (tty.devicePath, "/dev/ttyACM1");
        // The port path is the name of the USB device's folder, the same form in which the boot
        // ROM's volumes are looked up below.
        EXPECT_EQ (tty.usbPortPath, "1-3");
    }

    TEST_F (SysfsTree, GivesNothingWithoutTheInstrument)
    {
        addVirtualTty ("ttyS0");
        addUsbTty ("ttyACM0", "1-1", "16d0", "0001"); // the maker's other product

        EXPECT_EQ (findInstrumentTty (sys.get()).devicePath, "");
        EXPECT_EQ (findInstrumentTty (sys / "missing").devicePath, "");
    }

    // Every RP2040 board's boot ROM shows the same disk; the port tells whose it is.
    TEST_F (SysfsTree, FindsTheBootRomsVolumesByUsbPort)
    {
        addUsbDisk ("1-2", "2e8a", "0003", "sdb", 8, 16, 1);
        addUsbDisk ("1-4", "2e8a", "0003", "sdc", 8, 32, 1);
        addUsbDisk ("1-5", "0781", "5581", "sdd", 8, 48, 2); // a USB stick
        addUsbDisk ("1-6", "2e8a", "0003", "sde", 8, 64, 0); // a disk without partitions

        // Where the disk has a partition, the partition alone is given, not sdb as well.
        EXPECT_EQ (volumesAt ("1-2"), juce::StringArray ({ "sdb1 8:17 1-2" }));
        EXPECT_EQ (volumesAt ("1-4"), juce::StringArray ({ "sdc1 8:33 1-4" }));
        // An empty port path means any port. sde has no partition, so the whole disk counts as the
        // volume; the USB stick stays out because of its IDs.
        EXPECT_EQ (volumesAt (""), juce::StringArray ({ "sdb1 8:17 1-2", "sdc1 8:33 1-4", "sde 8:64 1-6" }));
        // The stick is on this port, so the port alone is not enough; on 1-9 there is nothing at
        // all.
        EXPECT_TRUE (volumesAt ("1-5").isEmpty());
        EXPECT_TRUE (volumesAt ("1-9").isEmpty());
    }

    TEST_F (SysfsTree, TellsTheBootRomPortOfAMountsDevice)
    {
        addUsbDisk ("1-2", "2e8a", "0003", "sdb", 8, 16, 1);
        addUsbDisk ("1-5", "0781", "5581", "sdd", 8, 48, 1);

        // A mount is known by its device number, so this lookup runs the other way: from 8:17 to
        // the port. 8:49 below is the stick's first partition, 48 + 1.
        EXPECT_EQ (findBootRomPortOf (sys.get(), 8, 17), std::optional<juce::String> ("1-2"));
        EXPECT_FALSE (findBootRomPortOf (sys.get(), 8, 49).has_value()) << "a USB stick is no boot ROM";
        EXPECT_FALSE (findBootRomPortOf (sys.get(), 8, 99).has_value()) << "no such device";
        EXPECT_TRUE (blockDeviceExists (sys.get(), 8, 17));

        // This takes away only the two links; the partition's folder stays under devices. The
        // answers below therefore change because of the links alone.
        removeBlockDevice ("sdb1", 8, 17);
        EXPECT_FALSE (blockDeviceExists (sys.get(), 8, 17));
        EXPECT_FALSE (findBootRomPortOf (sys.get(), 8, 17).has_value());
    }

    TEST_F (SysfsTree, PassesOverANameThatCannotBeADevicePath)
    {
        const auto device = addUsbDisk ("1-2", "2e8a", "0003", "sdb", 8, 16, 0);
        // Both extra disks hang below a device with the boot ROM's IDs, so only their names can
        // rule them out. A volume's name becomes part of udisksctl's command line as /dev/<name>,
        // where a space or a semicolon would not stay part of one path.
        addBlockDevice (device.getChildFile ("1-2:1.0/block/odd name"), "odd name", 8, 80);
        addBlockDevice (device.getChildFile ("1-2:1.0/block/x;y"), "x;y", 8, 96);

        EXPECT_EQ (volumesAt ("1-2"), juce::StringArray ({ "sdb 8:16 1-2" }));
    }

    // A command runner that answers as udisksctl would, one answer a call (the last one again
    // when they run out), and keeps what it was asked.
    class ScriptedUdisks final : public CommandRunner
    {
    public:
        struct Answer
        {
            std::optional<juce::String> output; // nothing: still running at the time limit
            // Counts only when there is an output; an answer without one becomes a time-out.
            int exitCode = 0;
        };

        // Also counts the calls: its size picks the next answer.
        juce::StringArray commands;
        // Must hold at least one answer, since current() takes one from the smaller of the two
        // sizes to get its index.
        std::vector<Answer> answers { { juce::String ("Mounted /dev/sdb1 at /media/ann/RPI-RP2.\n"), 0 } };

        CommandResult run (const juce::String& commandLine, CommandOutput output, int timeLimitMs) override
        {
            // udisksctl gives its errors on standard error.
            EXPECT_EQ (output, CommandOutput::withErrors) << commandLine;
            // A test fails here if the mounter asks with any other limit than its own.
            EXPECT_EQ (timeLimitMs, BootDriveMounter::timeLimitMs);
            // The command is added before the answer is picked, so current() always sees at least
            // one command.
            commands.add (commandLine);
            const auto& answer = current();
            return answer.output.has_value() ? CommandResult::exited (answer.exitCode, *answer.output, 0)
                                             : CommandResult::endedAtTimeLimit (timeLimitMs);
        }

    private:
        // With three answers, the first call gives min (1, 3) - 1 = 0 and a fifth would give min
        // (5, 3) - 1 = 2, the last one again.
        const Answer& current() const { return answers[std::min ((size_t) commands.size(), answers.size()) - 1]; }
    };

    const ScriptedUdisks::Answer noObjectYet { juce::String ("Error looking up object for device /dev/sdb1\n"), 1 };
    const ScriptedUdisks::Answer notAuthorized {
        juce::String ("Error mounting /dev/sdb1: GDBus.Error:org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain: "
                      "Not authorized to perform operation\n"),
        1
    };
    const ScriptedUdisks::Answer mountedIt { juce::String ("Mounted /dev/sdb1 at /media/ann/RPI-RP2.\n"), 0 };

    class Mounter : public testing::Test
    {
    protected:
        TemporaryFolder bin;
        ScriptedUdisks udisks;
        CollectedNotes notes;
        // The name, the device number 8:17 and the USB port, as the sysfs lookup would give them
        // for the first partition of sdb.
        const BootRomVolume sdb1 { "sdb1", 8, 17, "1-2" };

        // The mounter looks for udisksctl at the path it is given, so a file has to be there. Its
        // content is never run, because the commands go to the scripted runner.
        juce::File udisksctl()
        {
            (bin / "udisksctl").replaceWithText ("#!/bin/sh\n");
            return bin / "udisksctl";
        }

        // The whole command line is compared, so a change to the mounter's arguments has to be
        // made here too.
        juce::String mountCommand() { return udisksctl().getFullPathName() + " mount -b /dev/sdb1 --no-user-interaction"; }

        // How many times udisksctl was asked after each of the given number of looks.
        std::vector<int> asksAfterLooks (BootDriveMounter& mounter, int looks)
        {
            std::vector<int> asks;
            for (int look = 0; look < looks; ++look)
            {
                // The list of mounts stays empty at every look, even after udisksctl has reported
                // success. Any stop in asking thus comes from what the mounter remembers, not from
                // seeing the mount.
                mounter.mountUnmounted ({ sdb1 }, {}, notes);
                // The count is a running total: a number that repeats means that look asked
                // nothing.
                asks.push_back (udisks.commands.size());
            }
            return asks;
        }
    };

    // The look where the partition first shows leaves it to the desktop; from the next look on,
    // udisks2 is asked at each look until it has mounted the drive, and every answer is noted.
    TEST_F (Mounter, AsksFromTheSecondLookUntilUdisksHasMountedIt)
    {
        udisks.answers = { noObjectYet, noObjectYet, mountedIt };
        BootDriveMounter mounter (udisks, udisksctl());

        // Look 1 asks nothing, looks 2 and 3 get errors, look 4 gets the success, and look 5 asks
        // no more.
        EXPECT_EQ (asksAfterLooks (mounter, 5), (std::vector<int> { 0, 1, 2, 3, 3 }));
        EXPECT_EQ (udisks.commands, juce::StringArray (mountCommand(), mountCommand(), mountCommand()));
        EXPECT_TRUE (notes.text().contains ("/dev/sdb1 on USB port 1-2 is not mounted yet")) << notes.text();
        // The same error came twice and must be noted twice, not folded into one note.
        EXPECT_EQ (std::count_if (notes.notes.begin(), notes.notes.end(),
                                  [] (const juce::String& note) { return note.contains ("Error looking up object for device /dev/sdb1"); }),
                   2)
            << notes.text();
        EXPECT_TRUE (notes.text().contains ("--no-user-interaction: exit code 1")) << notes.text();
        EXPECT_TRUE (notes.text().contains ("--no-user-interaction: exit code 0")) << notes.text();
        EXPECT_TRUE (notes.text().contains ("udisksctl said: \nMounted /dev/sdb1 at /media/ann/RPI-RP2.")) << notes.text();
    }

    // A refusal is no answer for good: the session may become the active one.
    TEST_F (Mounter, AsksAgainAfterARefusalAtEachLook)
    {
        // The single answer repeats for every call, so each look from the second on is refused.
        udisks.answers = { notAuthorized };
        BootDriveMounter mounter (udisks, udisksctl());

        EXPECT_EQ (asksAfterLooks (mounter, 5), (std::vector<int> { 0, 1, 2, 3, 4 }));
        EXPECT_TRUE (notes.text().contains ("Not authorized to perform operation")) << notes.text();
    }

    // udisksctl that hangs on a wedged system bus would hold every later look for its whole limit.
    TEST_F (Mounter, AsksNoMoreAfterAHang)
    {
        udisks.answers = { { std::nullopt, 0 } };
        BootDriveMounter mounter (udisks, udisksctl());

        // Look 2 asks and runs into the time limit; unlike an error, that ends the asking for this
        // volume.
        EXPECT_EQ (asksAfterLooks (mounter, 4), (std::vector<int> { 0, 1, 1, 1 }));
        EXPECT_TRUE (notes.text().contains ("/dev/sdb1 --no-user-interaction: still running at the time limit")) << notes.text();
    }

    TEST_F (Mounter, LeavesAMountedVolumeAlone)
    {
        BootDriveMounter mounter (udisks, udisksctl());
        Mount mounted;
        mounted.mountPoint = "/media/ann/RPI-RP2";
        // The volume carries no mount point, so the device number is what ties the mount to it:
        // 8:17 on both sides.
        mounted.major = 8;
        mounted.minor = 17;

        // Three looks go past the first one, which would ask nothing in any case.
        for (int look = 0; look < 3; ++look)
            mounter.mountUnmounted ({ sdb1 }, { mounted }, notes);

        EXPECT_TRUE (udisks.commands.isEmpty());
    }

    // A volume that went and came back gets its first look to the desktop again.
    TEST_F (Mounter, StartsAfreshForAVolumeThatCameBack)
    {
        BootDriveMounter mounter (udisks, udisksctl());

        mounter.mountUnmounted ({ sdb1 }, {}, notes);
        mounter.mountUnmounted ({ sdb1 }, {}, notes);
        // An empty list of volumes plays the unplugging and must make the mounter forget sdb1. The
        // default answer at the second look was a success, so without forgetting it would never
        // ask again.
        mounter.mountUnmounted ({}, {}, notes);
        mounter.mountUnmounted ({ sdb1 }, {}, notes);
        // Still the one ask from before the volume went: the look after its return counts as a
        // first look.
        EXPECT_EQ (udisks.commands.size(), 1);

        mounter.mountUnmounted ({ sdb1 }, {}, notes);
        EXPECT_EQ (udisks.commands.size(), 2);
    }

    TEST_F (Mounter, WithoutUdisksctlNotesWhyNothingIsMounted)
    {
        // Nothing creates this file, so the mounter gets a path where no udisksctl is; it must
        // then run no command at all and say so in its notes.
        BootDriveMounter mounter (udisks, bin / "missing-udisksctl");

        for (int look = 0; look < 3; ++look)
            mounter.mountUnmounted ({ sdb1 }, {}, notes);

        EXPECT_TRUE (udisks.commands.isEmpty());
        EXPECT_TRUE (notes.text().contains ("/dev/sdb1 on USB port 1-2 is not mounted, and there is no")) << notes.text();
    }

    // One row: "what" becomes the test's name, "text" is the file's whole content and "prettyName"
    // the value expected from it, empty where there is none.
    struct OsReleaseCase
    {
        const char* what;
        const char* text;
        const char* prettyName;
    };

    class OsReleaseFile : public testing::TestWithParam<OsReleaseCase>
    {};

    // The reader takes the content, not a path, so no row needs a file. In the row with escapes
    // the content is PRETTY_NAME="A \"B\" \$C", and both the outer quotes and the backslashes must
    // go, leaving A "B" $C.
    TEST_P (OsReleaseFile, GivesThePrettyName)
    {
        EXPECT_EQ (readPrettyName (GetParam().text), GetParam().prettyName);
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Files, OsReleaseFile, testing::Values (
        OsReleaseCase { "double quotes", "NAME=\"Ubuntu\"\nPRETTY_NAME=\"Ubuntu 24.04.1 LTS\"\nID=ubuntu\n", "Ubuntu 24.04.1 LTS" },
        OsReleaseCase { "single quotes", "PRETTY_NAME='Fedora Linux 41 (KDE Plasma)'\n", "Fedora Linux 41 (KDE Plasma)" },
        OsReleaseCase { "no quotes", "PRETTY_NAME=Arch\n", "Arch" },
        OsReleaseCase { "escapes inside double quotes", "PRETTY_NAME=\"A \\\"B\\\" \\$C\"\n", "A \"B\" $C" },
        OsReleaseCase { "no closing quote", "PRETTY_NAME=\"Debian", "Debian" },
        OsReleaseCase { "a commented line", "#PRETTY_NAME=\"Old\"\nPRETTY_NAME=\"New\"\n", "New" },
        OsReleaseCase { "none", "NAME=Linux\n", "" },
        OsReleaseCase { "empty", "", "" }),
        rowNameFrom (&OsReleaseCase::what));
    // clang-format on

    TEST (SerialTouch, SetsThePortTo1200Baud8N1)
    {
        int controller = -1, port = -1;
        // openpty writes the port's path here without being told the buffer's size, so it must be
        // roomy.
        char portName[256] = {};
        ASSERT_EQ (openpty (&controller, &port, portName, nullptr, nullptr), 0);

        termios before {};
        ASSERT_EQ (tcgetattr (port, &before), 0);
        cfsetospeed (&before, B115200);
        cfsetispeed (&before, B115200);
        // Parity and a second stop bit are switched on first, so that the test shows the touch
        // clearing them.
        before.c_cflag |= PARENB | CSTOPB;
        ASSERT_EQ (tcsetattr (port, TCSANOW, &before), 0);

        EXPECT_TRUE (touchPortAtBootRequestSpeed (portName));

        termios after {};
        // The first descriptor is still open, which keeps the terminal and its settings alive
        // after the touch has closed its own.
        ASSERT_EQ (tcgetattr (port, &after), 0);
        EXPECT_EQ (cfgetospeed (&after), (speed_t) B1200);
        EXPECT_EQ (after.c_cflag & CSIZE, (tcflag_t) CS8);
        EXPECT_EQ (after.c_cflag & PARENB, 0u);
        EXPECT_EQ (after.c_cflag & CSTOPB, 0u);

        close (port);
        close (controller);
    }

    TEST (SerialTouch, FailsForAPortThatCannotBeOpened)
    {
        // The two paths fail at different steps: the first at opening, the second when terminal
        // settings are asked of something that has none.
        EXPECT_FALSE (touchPortAtBootRequestSpeed ("/dev/nonexistent-ttyACM9"));
        EXPECT_FALSE (touchPortAtBootRequestSpeed ("/dev/null")); // opens, but is no terminal
    }
}

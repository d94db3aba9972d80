#include "update/LinuxMounts.h"
#include "update/LinuxSerialPort.h"

#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace
{
    // Only where removable drives are mounted, never the system's own, pseudo or network file
    // systems, whose queries can hang while a server is away.
    TEST (MountPoints, AreRemovableDrivePlacesDecodedAndSortedIgnoringCase)
    {
        TemporaryFolder folder;
        const auto mounts = folder / "mounts";
        // Each line has the fields of /proc/mounts: source, mount point, type, options and two
        // numbers. A space or backslash in a mount point is written as an octal escape, so \040
        // must come back as a space and \134 as a backslash. /mediathek only begins like /media
        // and must not match, and the network mounts must be dropped although they lie below /mnt
        // and /media.
        mounts.replaceWithText ("/dev/vda / ext4 rw,relatime 0 0\n"
                                "proc /proc proc rw,nosuid 0 0\n"
                                "tmpfs /run tmpfs rw 0 0\n"
                                "gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw 0 0\n"
                                "/dev/sdb1 /media/ann/RPI-RP2 vfat rw,nosuid,nodev 0 0\n"
                                "/dev/sdc1 /media/ann/My\\040Stick vfat rw 0 0\n"
                                "/dev/sdd1 /media/ann/back\\134slash vfat rw 0 0\n"
                                "/dev/sde1 /run/media/bob/apps exfat rw 0 0\n"
                                "/dev/sdf1 /mnt vfat rw 0 0\n"
                                "/dev/sdg1 /mnt/pico vfat rw 0 0\n"
                                "/dev/sdh1 /mediathek vfat rw 0 0\n"
                                "server:/export /mnt/nas nfs4 rw 0 0\n"
                                "//server/share /media/ann/share cifs rw 0 0\n"
                                "ann@host:/ /mnt/remote fuse.sshfs rw 0 0\n"
                                "/dev/sdb1 /media/ann/RPI-RP2 vfat rw,nosuid,nodev 0 0\n"
                                "\n");

        juce::StringArray paths;
        for (const auto& root : findRemovableDriveRoots (mounts))
            paths.add (root.getFullPathName());

        // sdb1 is listed twice in the table but comes out once. Ignoring case puts "back" before
        // "My" and "RPI"; a plain byte order would put it after both.
        EXPECT_EQ (paths, juce::StringArray ({ "/media/ann/back\\slash", "/media/ann/My Stick", "/media/ann/RPI-RP2",
                                               "/mnt", "/mnt/pico", "/run/media/bob/apps" }));
    }

    TEST (MountPoints, MissingTableGivesNoRoots)
    {
        EXPECT_TRUE (findRemovableDriveRoots (juce::File ("/nonexistent/mounts")).isEmpty());
        EXPECT_FALSE (isMountPoint (juce::File ("/media/ann/RPI-RP2"), juce::File ("/nonexistent/mounts")));
    }

    // A drive is there while its root is mounted, whether or not the folder stays: a folder
    // mounted by hand outlives the unmount, a desktop's goes with it.
    TEST (MountPoints, DriveIsThereWhileItsRootIsMounted)
    {
        TemporaryFolder folder;
        const auto mounts = folder / "mounts";
        // This folder really exists, unlike the /media paths, so that the end of the test can tell
        // a folder that is left over from one that is mounted.
        const auto handFolder = folder / "pico";
        handFolder.createDirectory();
        mounts.replaceWithText ("/dev/vda / ext4 rw 0 0\n"
                                "/dev/sdb1 /media/ann/RPI-RP2 vfat rw 0 0\n"
                                "/dev/sdc1 /media/ann/My\\040Stick vfat rw 0 0\n"
                                "/dev/sdd1 "
                                + handFolder.getFullPathName() + " vfat rw 0 0\n");

        EXPECT_TRUE (isMountPoint (juce::File ("/media/ann/RPI-RP2"), mounts));
        EXPECT_TRUE (isMountPoint (juce::File ("/media/ann/My Stick"), mounts));
        EXPECT_TRUE (isMountPoint (handFolder, mounts));
        // Only the exact mount point counts: neither its parent nor a folder inside the drive
        // does.
        EXPECT_FALSE (isMountPoint (juce::File ("/media/ann"), mounts));
        EXPECT_FALSE (isMountPoint (juce::File ("/media/ann/RPI-RP2/sub"), mounts));

        // Rewriting the table without the drive's line plays the unmount; the folder itself is
        // untouched.
        mounts.replaceWithText ("/dev/vda / ext4 rw 0 0\n");
        EXPECT_TRUE (handFolder.isDirectory());
        EXPECT_FALSE (isMountPoint (handFolder, mounts));
    }

    // A small sysfs: each tty's "device" link leads to a USB interface whose parent folder,
    // the USB device, carries the vendor and product IDs.
    class SysfsTree : public testing::Test
    {
    protected:
        TemporaryFolder sys;

        // For ttyACM1 on 1-3 the real folder is devices/pci0000:00/usb1/1-3/1-3:1.0/tty/ttyACM1.
        // class/tty/ttyACM1 links to it, and its "device" link points back up to 1-3:1.0, whose
        // parent 1-3 holds the IDs.
        void addUsbTty (const juce::String& tty, const juce::String& usbDevice, const juce::String& vendor, const juce::String& product)
        {
            const auto device = sys / ("devices/pci0000:00/usb1/" + usbDevice);
            const auto interface = device.getChildFile (usbDevice + ":1.0");
            interface.getChildFile ("tty/" + tty).createDirectory();
            // sysfs ends its values with a newline, so the lookup must cope with one after the ID.
            device.getChildFile ("idVendor").replaceWithText (vendor + "\n");
            device.getChildFile ("idProduct").replaceWithText (product + "\n");

            (sys / "class/tty").createDirectory();
            // The file the call is made on is the link's target; the argument is the link to
            // create.
            interface.getChildFile ("tty/" + tty).createSymbolicLink (sys / ("class/tty/" + tty), true);
            interface.createSymbolicLink (interface.getChildFile ("tty/" + tty + "/device"), true);
        }

        // A virtual tty has no "device" link and no IDs, so the lookup must pass over it without
        // failing.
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

        EXPECT_EQ (findInstrumentTty (sys.get()), "/dev/ttyACM1");
    }

    TEST_F (SysfsTree, GivesNothingWithoutTheInstrument)
    {
        addVirtualTty ("ttyS0");
        addUsbTty ("ttyACM0", "1-1", "16d0", "0001"); // the maker's other product

        // The vendor matches here but the product does not: both IDs must fit.
        EXPECT_EQ (findInstrumentTty (sys.get()), "");
        EXPECT_EQ (findInstrumentTty (sys / "missing"), "");
    }

    TEST (SerialTouch, SetsThePortTo1200Baud8N1)
    {
        // The port side of the pair has a path of its own, which the function under test opens by
        // itself.
        int controller = -1, port = -1;
        char portName[256] = {};
        ASSERT_EQ (openpty (&controller, &port, portName, nullptr, nullptr), 0);

        termios before {};
        ASSERT_EQ (tcgetattr (port, &before), 0);
        // The port starts with another speed, with parity and with two stop bits, so the checks
        // below cannot pass on settings that were there already.
        cfsetospeed (&before, B115200);
        cfsetispeed (&before, B115200);
        before.c_cflag |= PARENB | CSTOPB;
        ASSERT_EQ (tcsetattr (port, TCSANOW, &before), 0);

        EXPECT_TRUE (touchPortAt1200Baud (portName));

        // The settings belong to the terminal, not to one descriptor, so this descriptor sees what
        // the function set through its own.
        termios after {};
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
        EXPECT_FALSE (touchPortAt1200Baud ("/dev/nonexistent-ttyACM9"));
        EXPECT_FALSE (touchPortAt1200Baud ("/dev/null")); // opens, but is no terminal
    }
}

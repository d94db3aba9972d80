#include "platform/MountTable.h"

#include <gtest/gtest.h>

namespace
{
    // Only where removable drives are mounted, never the system's own, pseudo or network file
    // systems, whose queries can hang while a server is away.
    TEST (MountPoints, AreRemovableDrivePlacesDecodedAndSortedIgnoringCase)
    {
        const juce::String mounts = "/dev/vda / ext4 rw,relatime 0 0\n"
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
                                    "\n";

        EXPECT_EQ (findRemovableDriveMountPoints (mounts), juce::StringArray ({ "/media/ann/back\\slash", "/media/ann/My Stick", "/media/ann/RPI-RP2",
                                                                                "/mnt", "/mnt/pico", "/run/media/bob/apps" }));
    }

    TEST (MountPoints, EmptyTableGivesNoRoots)
    {
        EXPECT_TRUE (findRemovableDriveMountPoints ({}).isEmpty());
        EXPECT_FALSE (listsMountPoint ({}, "/media/ann/RPI-RP2"));
    }

    // A drive is there while the table lists its root, whatever the folder does: a folder
    // mounted by hand outlives the unmount, a desktop's goes with it.
    TEST (MountPoints, DriveIsThereWhileItsRootIsListed)
    {
        const juce::String mounts = "/dev/vda / ext4 rw 0 0\n"
                                    "/dev/sdb1 /media/ann/RPI-RP2 vfat rw 0 0\n"
                                    "/dev/sdc1 /media/ann/My\\040Stick vfat rw 0 0\n"
                                    "/dev/sdd1 /home/ann/pico vfat rw 0 0\n";

        EXPECT_TRUE (listsMountPoint (mounts, "/media/ann/RPI-RP2"));
        EXPECT_TRUE (listsMountPoint (mounts, "/media/ann/My Stick"));
        EXPECT_TRUE (listsMountPoint (mounts, "/home/ann/pico"));
        EXPECT_FALSE (listsMountPoint (mounts, "/media/ann"));
        EXPECT_FALSE (listsMountPoint (mounts, "/media/ann/RPI-RP2/sub"));
        EXPECT_FALSE (listsMountPoint ("/dev/vda / ext4 rw 0 0\n", "/home/ann/pico"));
    }
}

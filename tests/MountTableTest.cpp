/*
 * Checks how the text of Linux's mount table becomes a list of drives. The text is read from a
 * file by loadMountInfo or built here by line(), then goes as a plain string to
 * findRemovableDriveMounts, which filters, decodes and sorts, or to findMountAt, which looks for
 * one root. As both take the text itself, no real mounts are needed. The lists are compared in
 * order, so sorting counts as much as choice.
 */
#include "platform/linux/MountTable.h"

#include "support/RowName.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    // A line of /proc/self/mountinfo for a file system of the given type on the given device.
    juce::String line (const char* device, const char* mountPoint, const char* type, const char* optional = "shared:1")
    {
        // Gives each line its own mount ID, from 21 on. The parent ID stays 1, so what lies below
        // what shows only in the mount points. Within one table the IDs may not ascend, as C++
        // leaves open which operand of + runs first; go by the order of the lines instead.
        static int id = 20;
        // The first call could give "21 1 8:17 / /mnt/pico rw,relatime shared:1 - vfat src rw". An
        // empty optional field leaves two spaces before the dash, so a parser cannot count on a
        // fixed number of fields there.
        return juce::String (++id) + " 1 " + device + " / " + mountPoint + " rw,relatime " + optional + " - " + type + " src rw\n";
    }

    juce::StringArray mountPointsOf (const juce::Array<Mount>& mounts)
    {
        juce::StringArray points;
        for (const auto& mount : mounts)
            points.add (mount.mountPoint);
        return points;
    }

    // A table that cannot be read gives nothing and says why, never an empty table.
    TEST (MountInfo, IsTheFilesTextOrNothingWithTheReason)
    {
        TemporaryFolder folder;
        const auto table = folder / "mountinfo";
        ASSERT_TRUE (table.replaceWithText (line ("8:17", "/media/ann/RPI-RP2", "vfat")));
        juce::String error;

        // Compared with what the file holds, not with the text handed to replaceWithText, which
        // can write other line ends than it was given.
        EXPECT_EQ (loadMountInfo (table, error), std::optional<juce::String> (table.loadFileAsString()));
        EXPECT_EQ (error, juce::String());

        // error is still empty here, as checked above, so text in it afterwards comes from this
        // failed call.
        EXPECT_EQ (loadMountInfo (folder / "missing", error), std::nullopt);
        EXPECT_TRUE (error.isNotEmpty());
    }

    // Only where removable drives are mounted, never the system's own, pseudo or network file
    // systems, whose queries can hang while a server is away.
    TEST (MountPoints, AreRemovableDrivePlacesDecodedAndSortedIgnoringCase)
    {
        // Near misses stand beside the drives: /mediathek begins with /media but is not below it,
        // and the shares are in the right place with the wrong type. The drive below the tmpfs on
        // /run still counts. The table writes a space as octal \040 (32) and a backslash as \134
        // (92). The last line end adds an empty line, which must do no harm.
        const auto mounts = line ("254:1", "/", "ext4") + line ("0:22", "/proc", "proc", "") + line ("0:25", "/run", "tmpfs")
                            + line ("0:51", "/run/user/1000/gvfs", "fuse.gvfsd-fuse") + line ("8:17", "/media/ann/RPI-RP2", "vfat")
                            + line ("8:33", "/media/ann/My\\040Stick", "vfat") + line ("8:49", "/media/ann/back\\134slash", "vfat")
                            + line ("8:65", "/run/media/bob/apps", "exfat") + line ("8:81", "/mnt", "vfat")
                            + line ("8:97", "/mnt/pico", "vfat") + line ("8:113", "/mediathek", "vfat")
                            + line ("0:60", "/mnt/nas", "nfs4") + line ("0:61", "/media/ann/share", "cifs")
                            + line ("0:62", "/mnt/remote", "fuse.sshfs") + "\n";

        // That back\slash comes before My Stick shows that case is ignored: by character code, M
        // (77) would come before b (98).
        EXPECT_EQ (mountPointsOf (findRemovableDriveMounts (mounts)),
                   juce::StringArray ({ "/media/ann/back\\slash", "/media/ann/My Stick", "/media/ann/RPI-RP2", "/mnt", "/mnt/pico", "/run/media/bob/apps" }));
    }

    TEST (MountPoints, EmptyTableGivesNoRoots)
    {
        EXPECT_TRUE (findRemovableDriveMounts ({}).isEmpty());
        EXPECT_FALSE (findMountAt ({}, "/media/ann/RPI-RP2").has_value());
    }

    // A drive is there while the table lists its root, whatever the folder does: a folder
    // mounted by hand outlives the unmount, a desktop's goes with it.
    TEST (MountPoints, DriveIsThereWhileItsRootIsListed)
    {
        // /home/ann/pico lies outside /media, /run/media and /mnt, yet must be found: findMountAt
        // goes by the listed root, not by the place.
        const auto mounts = line ("254:1", "/", "ext4") + line ("8:17", "/media/ann/RPI-RP2", "vfat")
                            + line ("8:33", "/media/ann/My\\040Stick", "vfat") + line ("8:49", "/home/ann/pico", "vfat");

        EXPECT_TRUE (findMountAt (mounts, "/media/ann/RPI-RP2").has_value());
        EXPECT_TRUE (findMountAt (mounts, "/media/ann/My Stick").has_value());
        EXPECT_TRUE (findMountAt (mounts, "/home/ann/pico").has_value());
        // The whole path must match: neither the folder above a root nor one inside the drive will
        // do.
        EXPECT_FALSE (findMountAt (mounts, "/media/ann").has_value());
        EXPECT_FALSE (findMountAt (mounts, "/media/ann/RPI-RP2/sub").has_value());
        EXPECT_FALSE (findMountAt (line ("254:1", "/", "ext4"), "/home/ann/pico").has_value());
    }

    // What the drive lookup is offered of a mount table as owners' machines have them: the
    // boot drive's FAT file system on its block device, automounted and network shares beside it.
    struct Table
    {
        const char* what;
        juce::String mountInfo;
        juce::StringArray offered; // each as "<mount point> <MAJ:MIN>"
    };

    class OwnersMountTable : public testing::TestWithParam<Table>
    {};

    // For one device at two places, /mnt/pico is listed first, yet /media/ann/RPI-RP2 is expected,
    // as it sorts first. A drive below a network or automount point is dropped with it, like
    // /mnt/gluster/pico, but not below a network file system on /, which would otherwise take all
    // drives along.
    TEST_P (OwnersMountTable, OffersOnlyWhatCanBeABootDrive)
    {
        juce::StringArray offered;
        // The device number is added because the mount point alone can be ambiguous: with 8:17 and
        // 8:33 both on /mnt/pico, it shows that the later line won.
        for (const auto& mount : findRemovableDriveMounts (GetParam().mountInfo))
            offered.add (mount.mountPoint + " " + juce::String (mount.major) + ":" + juce::String (mount.minor));

        EXPECT_EQ (offered, GetParam().offered);
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Tables, OwnersMountTable, testing::Values (
        Table { "the boot drive as udisks2 mounts it",
                line ("8:17", "/media/ann/RPI-RP2", "vfat"),
                { "/media/ann/RPI-RP2 8:17" } },
        Table { "a NAS automounted under /mnt: the automount point and its share are never offered",
                line ("0:45", "/mnt/nas", "autofs", "shared:30") + line ("0:46", "/mnt/nas", "cifs", "shared:31")
                    + line ("8:17", "/media/ann/RPI-RP2", "vfat"),
                { "/media/ann/RPI-RP2 8:17" } },
        Table { "an automount point not yet mounted",
                line ("0:45", "/mnt/nas", "autofs") + line ("8:17", "/mnt/pico", "vfat"),
                { "/mnt/pico 8:17" } },
        Table { "a drive mounted below an automount point would wake it",
                line ("0:45", "/mnt/auto", "autofs") + line ("8:17", "/mnt/auto/pico", "vfat"),
                {} },
        Table { "a CIFS share mounted by hand under /media",
                line ("0:61", "/media/ann/share", "cifs") + line ("0:62", "/media/ann/music", "smb3"),
                {} },
        Table { "a drive mounted over a stale one: the one on top",
                line ("8:17", "/mnt/pico", "vfat") + line ("8:33", "/mnt/pico", "vfat"),
                { "/mnt/pico 8:33" } },
        Table { "a network root file system passes over only its own root",
                line ("0:20", "/", "nfs") + line ("8:17", "/media/ann/RPI-RP2", "vfat"),
                { "/media/ann/RPI-RP2 8:17" } },
        Table { "a tmpfs on no block device is no drive",
                line ("0:50", "/media/root/RPI-RP2", "tmpfs"),
                {} },
        Table { "FUSE network file systems of any name, and what lies below them",
                line ("0:63", "/mnt/gluster", "fuse.glusterfs") + line ("0:64", "/mnt/ceph", "fuse.ceph-fuse")
                    + line ("0:65", "/media/ann/ftp", "fuse.curlftpfs") + line ("0:66", "/mnt/bucket", "fuse.gcsfuse")
                    + line ("0:67", "/mnt/smb", "fuse.smbnetfs") + line ("0:68", "/mnt/box", "fuse")
                    + line ("8:33", "/mnt/gluster/pico", "vfat") + line ("8:17", "/media/ann/RPI-RP2", "vfat"),
                { "/media/ann/RPI-RP2 8:17" } },
        Table { "a FUSE file system on a block device stays a drive",
                line ("8:17", "/media/ann/RPI-RP2", "fuseblk"),
                { "/media/ann/RPI-RP2 8:17" } },
        Table { "one device mounted at two places is one drive, at the first place",
                line ("8:17", "/mnt/pico", "vfat") + line ("8:17", "/media/ann/RPI-RP2", "vfat")
                    + line ("8:33", "/media/ann/RPI-RP21", "vfat"),
                { "/media/ann/RPI-RP2 8:17", "/media/ann/RPI-RP21 8:33" } },
        Table { "broken lines are left out",
                juce::String ("36 35 8:17 / /media/ann/A rw - \n")       // no type
                    + "36 35 8:x / /media/ann/B rw - vfat /dev/sdb1 rw\n"  // no device number
                    + "36 35 8:17 / media/ann/C rw - vfat /dev/sdb1 rw\n"  // no absolute mount point
                    + "36 35 8:17 / /media/ann/D rw shared:1 vfat\n"       // no separator
                    + line ("8:33", "/media/ann/E", "vfat"),
                { "/media/ann/E 8:33" } }),
        rowNameFrom (&Table::what));
    // clang-format on
}

// The Windows drive roots that the boot drive lookup scans, through the seam to the system's
// drives. Wine gives every volume a letter and reaches none by its volume path, so a volume
// without a letter of its own in the session is shown here, as Windows tells it.

#include "platform/windows/DriveRoots.h"

#include "support/CollectedNotes.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    // One drive of the table: a letter ("E:\") or a volume path ("\\?\Volume{...}\").
    struct Drive
    {
        juce::String root;
        DriveQueries::Kind kind;
        juce::String volume;       // a letter's: the volume it shows in the session
        juce::StringArray letters; // a volume's: the letters that the system gave it
    };

    // Answers from the table in place of the system. Each question about one root goes through
    // at(), which throws for a root that the table lacks, so collectDriveRoots may ask only about
    // roots that stand in the table, spelt as they stand there.
    class TableDrives final : public DriveQueries
    {
    public:
        explicit TableDrives (const std::vector<Drive>& table)
        {
            // Both lists keep the table's order, so the sorting that the rows expect is the work
            // of collectDriveRoots: the last row lists e:, D: and C: and expects C:, D:, e:. A
            // root must stand once in a table; a second entry would add it to its list again and
            // replace its record in the map.
            for (const auto& drive : table)
            {
                (isVolume (drive.root) ? volumes : letters).add (drive.root);
                drives[drive.root] = drive;
            }
        }

        juce::StringArray getLetterRoots() override { return letters; }
        juce::StringArray getVolumes() override { return volumes; }
        Kind getKind (const juce::String& root) override { return drives.at (root).kind; }
        juce::String getVolumeOf (const juce::String& letterRoot) override { return drives.at (letterRoot).volume; }
        juce::StringArray getLettersOf (const juce::String& volume) override { return drives.at (volume).letters; }

    private:
        static bool isVolume (const juce::String& root) { return root.startsWith ("\\\\?\\"); }

        juce::StringArray letters, volumes;
        std::map<juce::String, Drive> drives;
    };

    using K = DriveQueries::Kind;

    const juce::String systemVolume = "\\\\?\\Volume{11111111-0000-0000-0000-000000000001}\\";
    // The row with the mapped network drive writes this path out in its expected note, so the two
    // have to change together.
    const juce::String bootVolume = "\\\\?\\Volume{22222222-0000-0000-0000-000000000002}\\";
    const juce::String opticalVolume = "\\\\?\\Volume{44444444-0000-0000-0000-000000000004}\\";
    const juce::String recoveryVolume = "\\\\?\\Volume{33333333-0000-0000-0000-000000000003}\\";

    // The system drive takes two entries that point at each other: the letter names its volume,
    // and the volume names its letter. With both in a table, the drive must come out once, as C:.
    const Drive systemDisk { "C:\\", K::other, systemVolume, {} };
    const Drive systemVolumeWithLetter { systemVolume, K::other, {}, { "C:\\" } };
    // Neither removable nor lettered, so it must be left out, and without a note.
    const Drive recoveryPartition { recoveryVolume, K::other, {}, {} };

    struct Drives
    {
        const char* what;
        std::vector<Drive> drives;
        // Letters are expected without their last backslash, C: for the table's C:\, while a
        // volume path keeps it.
        juce::StringArray roots; // as the lookup gets them, in order
        const char* recordSays;  // what the notes must hold; empty: nothing at all
    };

    class WindowsDriveRoots : public testing::TestWithParam<Drives>
    {};

    // A letter is left out if it is a network or optical drive. A removable volume is added by its
    // path unless a letter shows it: where E: is a network drive, it does not show bootVolume, so
    // the result is C: and the path, though the volume itself names E: as its letter. Where E:
    // shows bootVolume, the result is C: and E:, with no second root for the same drive.
    TEST_P (WindowsDriveRoots, AreEveryLocalLetterAndEachRemovableVolumeNoLetterShows)
    {
        TableDrives drives (GetParam().drives);
        CollectedNotes notes;

        juce::StringArray roots;
        for (const auto& root : collectDriveRoots (drives, notes))
        {
            roots.add (root.root.getFullPathName());
            // collectDriveRoots has to leave this field empty for letters and volume paths alike.
            EXPECT_TRUE (root.usbPortPath.isEmpty());
        }

        // Joined, the lists are compared for order and repeats as well, and a failure prints both
        // in full.
        EXPECT_EQ (roots.joinIntoString (" "), GetParam().roots.joinIntoString (" "));

        // The text need only occur in the notes, but it may run over a line break and so fix an
        // order: with D: optical and N: network, the network line must come first.
        if (juce::String (GetParam().recordSays).isEmpty())
            EXPECT_TRUE (notes.notes.isEmpty()) << notes.text();
        else
            EXPECT_TRUE (notes.text().contains (GetParam().recordSays)) << notes.text();
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Systems, WindowsDriveRoots, testing::Values (
        Drives { "the boot drive has a letter: each drive once, by its letter",
                 { systemDisk, { "E:\\", K::removable, bootVolume, {} }, systemVolumeWithLetter, { bootVolume, K::removable, {}, { "E:\\" } },
                   recoveryPartition },
                 { "C:", "E:" }, "" },
        Drives { "a mapped network drive on the boot drive's letter: the volume by its path",
                 { systemDisk, { "E:\\", K::network, {}, {} }, systemVolumeWithLetter, { bootVolume, K::removable, {}, { "E:\\" } } },
                 { "C:", bootVolume },
                 "passed over as network drives: E:\n"
                 "\\\\?\\Volume{22222222-0000-0000-0000-000000000002}\\: a removable drive with its letter E: shows another drive in this session, reached by its volume path" },
        Drives { "no letter free for the boot drive", { systemDisk, systemVolumeWithLetter, { bootVolume, K::removable, {}, {} } },
                 { "C:", bootVolume }, "a removable drive with no drive letter, reached by its volume path" },
        Drives { "network drives alone are passed over, each named",
                 { systemDisk, { "N:\\", K::network, {}, {} }, { "Z:\\", K::network, {}, {} }, systemVolumeWithLetter },
                 { "C:" }, "passed over as network drives: N:, Z:" },
        Drives { "an optical drive is passed over, its volume too, and named",
                 { systemDisk, { "D:\\", K::optical, opticalVolume, {} }, { "E:\\", K::removable, bootVolume, {} }, systemVolumeWithLetter,
                   { opticalVolume, K::optical, {}, { "D:\\" } }, { bootVolume, K::removable, {}, { "E:\\" } } },
                 { "C:", "E:" }, "passed over as optical drives: D:" },
        Drives { "network and optical drives each named as what they are",
                 { systemDisk, { "D:\\", K::optical, {}, {} }, { "N:\\", K::network, {}, {} }, systemVolumeWithLetter },
                 { "C:" }, "passed over as network drives: N:\npassed over as optical drives: D:" },
        Drives { "a fixed volume without a letter is no boot drive", { systemDisk, systemVolumeWithLetter, recoveryPartition },
                 { "C:" }, "" },
        Drives { "a letter that shows no volume (a SUBST folder) stays; the volume behind it is reached by its own letter",
                 { systemDisk, { "S:\\", K::other, {}, {} }, { "F:\\", K::removable, bootVolume, {} }, systemVolumeWithLetter,
                   { bootVolume, K::removable, {}, { "F:\\" } } },
                 { "C:", "F:", "S:" }, "" },
        Drives { "volume names compared without regard to case",
                 { systemDisk, { "E:\\", K::removable, bootVolume.toLowerCase(), {} }, systemVolumeWithLetter, { bootVolume, K::removable, {}, { "E:\\" } } },
                 { "C:", "E:" }, "" },
        Drives { "letters sorted by name", { { "e:\\", K::removable, {}, {} }, { "D:\\", K::other, {}, {} }, systemDisk },
                 { "C:", "D:", "e:" }, "" }),
        rowNameFrom (&Drives::what));
    // clang-format on

    // A volume path names the volume's root only with its last backslash; without it, Windows
    // takes the path for the volume device.
    TEST (WindowsDriveRoots, KeepAVolumePathsLastBackslash)
    {
        TableDrives drives ({ { bootVolume, K::removable, {}, {} } });
        CollectedNotes notes;

        const auto roots = collectDriveRoots (drives, notes);

        ASSERT_EQ (roots.size(), 1);
        EXPECT_EQ (roots[0].root.getFullPathName(), bootVolume);
#if JUCE_WINDOWS
        // The name is joined on directly, with no second backslash. Checked on Windows alone, as
        // JUCE's separator elsewhere is a forward slash.
        EXPECT_EQ (roots[0].root.getChildFile ("INFO_UF2.TXT").getFullPathName(), bootVolume + "INFO_UF2.TXT");
#endif
    }
}

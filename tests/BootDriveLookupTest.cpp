/*
 * Checks the boot drive lookup on ordinary folders that stand in for drive roots, with and without
 * an INFO_UF2.TXT in them. The fixture's helpers make the roots, the tests hand them over as a
 * list, and the result is compared as a whole, so both the choice and the order count. One test
 * also listens to what the lookup reports of each file while it searches. The last part checks the
 * directory test on its own, against paths made in a temporary folder.
 */
#include "update/BootDriveLookup.h"

#include "support/TemporaryFolder.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

namespace
{
    // GoogleTest builds a new fixture for each test, so the roots that one test makes are not
    // handed on to the next.
    class BootDriveLookup : public testing::Test
    {
    protected:
        TemporaryFolder drives;

        // A drive root holding an INFO_UF2.TXT with the given text.
        juce::File driveWithInfo (const juce::String& letter, const juce::String& info)
        {
            auto root = drives / letter;
            // The root has to exist before the text is written, as JUCE does not make the parent
            // folder when it writes a file.
            root.createDirectory();
            root.getChildFile ("INFO_UF2.TXT").replaceWithText (info);
            return root;
        }

        // A root that exists but has no information file. Tests also start from it to put
        // something else in that file's place: a folder, a link or a nested file.
        juce::File driveWithout (const juce::String& letter)
        {
            auto root = drives / letter;
            root.createDirectory();
            return root;
        }
    };

    using Roots = juce::Array<juce::File>;

    TEST_F (BootDriveLookup, NoRootsGiveNoDrive)
    {
        // An empty list is a normal input, as when no drive is present, and gives an empty result.
        EXPECT_TRUE (findBootDrives ({}).isEmpty());
    }

    // Every RP2040 board shows such a drive: the lookup gives them all, for the update to choose.
    TEST_F (BootDriveLookup, GivesEveryQualifyingRootInTheirOrder)
    {
        const auto c = driveWithout ("C");
        const auto d = driveWithInfo ("D", "Model: Raspberry Pi RP2\nBoard-ID: RPI-RP2\n");
        const auto f = driveWithInfo ("F", "Board-ID: RPI-RP2\n");

        // D carries both marks and F only the second, yet each comes back once, in the order
        // given, while C without a file is passed over.
        EXPECT_EQ (findBootDrives ({ c, d, f }), (Roots { d, f }));
    }

    struct InfoFile
    {
        const char* what;
        const char* text;
        // Whether the root with this text is expected in the result beside the one that qualifies
        // in every row.
        bool qualifies;
    };

    class InformationFile : public BootDriveLookup, public testing::WithParamInterface<InfoFile>
    {};

    // The text under test sits in the first root, ahead of one that qualifies. A row such as
    // "empty file" must give E alone, which shows that a root that fails does not end the search;
    // a row such as "first mark" must give D and then E, which shows that a match does not end it
    // either.
    TEST_P (InformationFile, QualifiesByEitherMarkInAnyCase)
    {
        const auto& c = GetParam();
        const auto first = driveWithInfo ("D", c.text);
        const auto later = driveWithInfo ("E", "UF2 Bootloader v3.0\nModel: Raspberry Pi RP2\n");

        EXPECT_EQ (findBootDrives ({ first, later }), (c.qualifies ? Roots { first, later } : Roots { later })) << c.what;
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Texts, InformationFile, testing::Values (
        InfoFile { "first mark", "Model: Raspberry Pi RP2", true },
        InfoFile { "first mark in lower case", "model: raspberry pi pico", true },
        InfoFile { "rp2040 through the second mark", "board: rp2040", true },
        InfoFile { "second mark inside a word", "XRP2X", true },
        InfoFile { "neither mark", "UF2 Bootloader v1.0\nModel: Adafruit Feather M0\nBoard-ID: SAMD21", false },
        InfoFile { "mark split across lines", "Raspberry\nPi RP\n2", false },
        InfoFile { "empty file", "", false }),
        rowNameFrom (&InfoFile::what));
    // clang-format on

    TEST_F (BootDriveLookup, PassesOverAFolderNamedLikeTheInformationFile)
    {
        auto folderRoot = driveWithout ("D");
        // The name is there but belongs to a folder, and the file inside it holds a mark. Looking
        // only for the name, or searching below it, would wrongly let D through.
        folderRoot.getChildFile ("INFO_UF2.TXT").createDirectory();
        folderRoot.getChildFile ("INFO_UF2.TXT").getChildFile ("RP2").replaceWithText ("RP2");
        const auto later = driveWithInfo ("E", "RP2");

        EXPECT_EQ (findBootDrives ({ folderRoot, later }), Roots { later });
    }

    // What each root's file says reaches the caller, for the record; a file that fails to read
    // is told as such, never as an empty one. A read of /proc/self/mem at its start fails (EIO)
    // after the file has opened, as a failing drive's does.
    TEST_F (BootDriveLookup, TellsWhatEachFileSaysAndWhichCouldNotBeRead)
    {
        const auto readable = driveWithInfo ("D", "Board-ID: RPI-RP2\n");
        const auto failing = driveWithout ("E");
        // Without the link E would simply have no information file, and the test would no longer
        // be about a failed read, so it stops here if the link cannot be made.
        ASSERT_TRUE (juce::File ("/proc/self/mem").createSymbolicLink (failing.getChildFile ("INFO_UF2.TXT"), false));
        const auto empty = driveWithInfo ("F", "");

        juce::StringArray told;
        // An absent text means that the read failed, while an empty file gives a text that is
        // present and empty. The replacement words keep the two apart in the collected lines.
        const auto found = findBootDrives ({ readable, failing, empty }, [&] (const juce::File& root, const std::optional<juce::String>& text) {
            told.add (root.getFileName() + ": " + text.value_or ("could not be read"));
        });

        EXPECT_EQ (found, Roots { readable });
        // JUCE writes line ends as CR LF by default, so the \n given for D comes back as \r\n. F
        // ends in nothing after its colon: it was read, and was empty.
        EXPECT_EQ (told.joinIntoString ("|"), "D: Board-ID: RPI-RP2\r\n|E: could not be read|F: ");
    }

    // Covers a marked file one folder too deep and a root that was never made; neither may give a
    // drive.
    TEST_F (BootDriveLookup, LooksOnlyDirectlyInTheRoot)
    {
        auto nested = driveWithout ("D");
        nested.getChildFile ("sub").createDirectory();
        nested.getChildFile ("sub/INFO_UF2.TXT").replaceWithText ("RP2");

        EXPECT_TRUE (findBootDrives ({ nested, drives / "missing" }).isEmpty());
    }

    struct DirectoryCase
    {
        const char* what;
        // A function rather than a path, because the rows are made before the test's temporary
        // folder exists.
        std::function<juce::File (const TemporaryFolder&)> path;
        bool expected;
    };

    class IsExistingDirectory : public testing::TestWithParam<DirectoryCase>
    {};

    // Mere existence is not enough: the row with a file names something that exists and still
    // expects false.
    TEST_P (IsExistingDirectory, HoldsOnlyForARealDirectory)
    {
        TemporaryFolder folder;
        (folder / "file").replaceWithText ("x");
        (folder / "dir").createDirectory();

        EXPECT_EQ (isExistingDirectory (GetParam().path (folder)), GetParam().expected) << GetParam().what;
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Paths, IsExistingDirectory, testing::Values (
        DirectoryCase { "empty File", [] (const TemporaryFolder&) { return juce::File(); }, false },
        DirectoryCase { "a file", [] (const TemporaryFolder& folder) { return folder / "file"; }, false },
        DirectoryCase { "a missing path", [] (const TemporaryFolder& folder) { return folder / "gone"; }, false },
        DirectoryCase { "a directory", [] (const TemporaryFolder& folder) { return folder / "dir"; }, true }),
        rowNameFrom (&DirectoryCase::what));
    // clang-format on
}

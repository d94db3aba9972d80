/*
 * Checks the text record of update runs, from a single block up to the file on disk.
 * UpdateRecordBlock formats one run, appendKeepingLatest joins it to the earlier text and drops
 * the oldest, and appendToRecord adds a block to a file. block() makes the input and headings()
 * reads back which runs are left, so most checks compare short lists instead of whole texts.
 */
#include "update/UpdateRecordBlock.h"
#include "update/UpdateRecord.h"

#include "support/RowName.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    // The same arguments must give the same text, as tests build a block again to compare it. More
    // steps make it longer, to reach the size limits.
    juce::String block (const juce::String& name, int steps = 1)
    {
        UpdateRecordBlock run ("run " + name);

        for (int i = 0; i < steps; ++i)
            run.addStep (i * 1000, "step " + juce::String (i) + " of " + name);

        return run.getText();
    }

    juce::StringArray headings (const juce::String& record)
    {
        juce::StringArray lines, found;
        lines.addLines (record);

        // Only the start of a line counts, so a heading quoted further in is not taken for a run.
        for (const auto& line : lines)
            if (line.startsWith (updateRecord::blockStart))
                found.add (line.substring (juce::String (updateRecord::blockStart).length()));

        return found;
    }

    TEST (UpdateRecordFile, KeepsTheLatestRunsUpToTheRunLimit)
    {
        juce::String record;

        for (int i = 1; i <= 25; ++i)
            record = appendKeepingLatest (record, block (juce::String (i)));

        const auto kept = headings (record);
        ASSERT_EQ (kept.size(), updateRecord::runLimit);
        // Runs 6 to 25 are 20, so these names hold for a runLimit of 20; another limit needs other
        // numbers here.
        EXPECT_EQ (kept[0], "run 6");
        EXPECT_EQ (kept[updateRecord::runLimit - 1], "run 25");
        EXPECT_TRUE (record.endsWith ("step 0 of 25\n"));
    }

    struct Bound
    {
        const char* what;
        juce::String before;
        juce::String added;
        // In bytes of UTF-8. Blocks a to d of 100 steps are equally long, so b, c and d exactly
        // fill a limit of three blocks, and a goes. The newest block stays even when it alone is
        // over the limit, as with 500 steps against 1000 bytes.
        int sizeLimit;
        juce::StringArray kept;
    };

    class UpdateRecordBound : public testing::TestWithParam<Bound>
    {};

    TEST_P (UpdateRecordBound, DropsOnlyWholeOldestBlocks)
    {
        const auto& bound = GetParam();
        const auto record = appendKeepingLatest (bound.before, bound.added, updateRecord::runLimit, bound.sizeLimit);

        EXPECT_EQ (headings (record), bound.kept);

        // Whatever was dropped, each kept block is there whole, as it was written.
        const auto written = bound.before + (bound.before.endsWithChar ('\n') ? "" : "\n") + bound.added;
        for (const auto& heading : bound.kept)
        {
            const auto start = updateRecord::blockStart + heading + "\n";
            // The block runs to the next block start, or to the end if none follows. The search
            // begins after the heading, whose own block start would otherwise end it at once, and
            // the heading is then put back.
            const auto original = start + written.fromFirstOccurrenceOf (start, false, false).upToFirstOccurrenceOf (updateRecord::blockStart, false, false);
            EXPECT_TRUE (record.contains (original)) << heading;
        }
    }

    const juce::String threeBigRuns = block ("a", 100) + block ("b", 100) + block ("c", 100);

    INSTANTIATE_TEST_SUITE_P (Cases, UpdateRecordBound, testing::Values (Bound { "the oldest blocks go once the size is over the limit", threeBigRuns, block ("d", 100), (int) block ("a", 100).getNumBytesAsUTF8() * 3, { "run b", "run c", "run d" } }, Bound { "a new block larger than the limit stays alone", block ("a"), block ("huge", 500), 1000, { "run huge" } }, Bound { "text before the first block is dropped", "torn line\nanother\n" + block ("a"), block ("b"), 10000, { "run a", "run b" } }, Bound { "a record without a final line end", block ("a").trimEnd(), block ("b"), 10000, { "run a", "run b" } }, Bound { "an empty record", {}, block ("a"), 10000, { "run a" } }),
                              rowNameFrom (&Bound::what));

    TEST (UpdateRecordFile, OutsideTextNeverStartsABlockNorBreaksALine)
    {
        UpdateRecordBlock run ("run a");
        // Each \r\n becomes one line break, and a bar goes before the forged heading, so it no
        // longer starts its line. The tab and the escape character each become a space.
        run.addStep (12, "mode command said:\r\n=== run forged\r\n\tline\x1b[2Jend");
        run.addFact ("Empty", "");

        const auto record = appendKeepingLatest ({}, run.getText());

        EXPECT_EQ (headings (record), juce::StringArray { "run a" });
        EXPECT_TRUE (record.contains ("+    12 ms  mode command said:\n        | === run forged\n        |  line [2Jend\n"));
        EXPECT_TRUE (record.contains ("\nEmpty: \n"));
    }

    TEST (UpdateRecordFile, KeepsOnlyTheFirstPartOfAVeryLongValue)
    {
        UpdateRecordBlock run ("run a");
        // Ten characters over the limit, so the note at the cut must say 10.
        run.addStep (0, juce::String::repeatedString ("x", updateRecord::valueLimit + 10));

        EXPECT_TRUE (run.getText().contains (juce::String::repeatedString ("x", updateRecord::valueLimit) + " [10 more characters]\n"));
    }

    TEST (UpdateRecordFile, FileIsMadeWithItsFolderAndGrowsByBlocks)
    {
        TemporaryFolder folder;
        const auto file = folder / "Maker/Product/update-record.txt";

        ASSERT_TRUE (appendToRecord (file, block ("a")));
        ASSERT_TRUE (appendToRecord (file, block ("b")));

        EXPECT_EQ (file.loadFileAsString(), block ("a") + block ("b"));
        // One entry means that no visible helper file is left beside the record; hidden ones are
        // not counted.
        EXPECT_EQ (folder.get().getChildFile ("Maker/Product").getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 1);
    }

    TEST (UpdateRecordFile, AnUnwritableRecordIsReportedAndLeftAsItWas)
    {
        TemporaryFolder folder;
        const auto notAFolder = folder / "Maker";
        ASSERT_TRUE (notAFolder.replaceWithText ("a file where the folder should be"));

        EXPECT_FALSE (appendToRecord (notAFolder.getChildFile ("update-record.txt"), block ("a")));
        EXPECT_EQ (notAFolder.loadFileAsString(), "a file where the folder should be");

        // The other way to fail: the path itself is a folder, which must not be replaced by a
        // file.
        const auto folderInItsPlace = folder / "record-is-a-folder";
        ASSERT_TRUE (folderInItsPlace.createDirectory());
        EXPECT_FALSE (appendToRecord (folderInItsPlace, block ("a")));
        EXPECT_TRUE (folderInItsPlace.isDirectory());
    }
}

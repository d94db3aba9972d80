/*
 * Runs the whole update on a scripted machine and compares the text record it leaves with the text
 * expected for that outcome. A row supplies a set-up for the rig; the rig runs, the record file is
 * read back with the drive paths shortened, and the text after the heading line must equal the
 * fixed facts followed by the row's steps. The times in the record follow the scripted run times
 * and pauses, so they can be compared exactly. Further tests check that a second run adds its own
 * block, and that a record which cannot be written changes neither the calls, the time taken nor
 * the outcome.
 */
#include "update/UpdateRecord.h"

#include "support/RowName.h"
#include "support/UpdateRig.h"

#include "EmbeddedData.h"
#include "FirmwareDigest.h"

#include <gtest/gtest.h>

namespace
{
    // One scenario with the record it must leave. UnwritableRecord reuses the type with empty
    // steps, because it compares two runs with each other and not with a text.
    struct RecordedRun
    {
        // rowNameFrom takes the test name from this text, so it has to tell the rows of one suite
        // apart.
        const char* what;
        // Changes only what differs from the default scenario, in which the instrument is listed
        // on COM5, answers the request and the update completes.
        UpdateRig::SetUp setUp;
        // A step opens with the milliseconds since the start, right-aligned in six columns after
        // the plus sign, so "+     0 ms" and "+ 30500 ms" are equally wide. Further lines of the
        // same step start with eight spaces and a bar.
        juce::String steps; // the block after its facts; <C> and <E> stand for the two drives
    };

    // Runs the rig first, since the run writes the record, then takes the rig's own folder out of
    // the text so that the expected texts hold wherever that folder lies. With the folder at
    // /tmp/r, "/tmp/r/E/VorlanRX47.uf2" becomes "<E>/VorlanRX47.uf2".
    juce::String runAndReadRecord (UpdateRig& rig)
    {
        rig.run();

        const auto drives = rig.drives.get().getFullPathName();
        // The parent path is part of what is replaced. Replacing a bare "/C" would also hit the
        // switch in "cmd.exe /D /C Mode".
        return rig.environment.updateRecord().loadFileAsString().replace (drives + "/C", "<C>").replace (drives + "/E", "<E>");
    }

    // Ends the last line as well as joining the lines: "a" and "b" give "a\nb\n". The closing line
    // feed lets the facts and the steps be put together without a separator, and matches the end
    // of the record.
    juce::String lines (std::initializer_list<juce::String> each)
    {
        return juce::StringArray (each.begin(), (int) each.size()).joinIntoString ("\n") + "\n";
    }

    // The block of the instrument as the default listing shows it, recorded when the listing took
    // no time. The row with a listing of 140 ms swaps the time at the front and keeps the rest.
    // There is no closing line feed, as lines() adds it.
    const juce::String listingStep = "+     0 ms  listing: Instance ID:                USB\\VID_16D0&PID_13A1&MI_00\\6&1A2B3C4D&0&0000\n"
                                     "        | Device Description:         USB Serial Device (COM5)\n"
                                     "        | Status:                     Started";
    // For the rows that start in the bootloader, where the default listing lacks the instrument.
    // Blank lines count and a closing line end adds none: the four-line listing of the ERROR (1)
    // row is a title, a blank line, an instance ID and a name.
    const juce::String listingWithoutInstrument = "+     0 ms  listing: no block with VID_16D0&PID_13A1 among its 5 lines";
    // COM5 comes from the "(COM5)" in the listing, so this text and listingStep must name the same
    // port.
    const juce::String modeCommand = "cmd.exe /D /C Mode COM5: Baud=1200 Parity=N Data=8 Stop=1";
    // The content of the drive's information file goes into the record line by line. The time is
    // left out here because the drive is seen at 0 ms in some rows and at 1000 or 1450 ms in
    // others.
    const juce::String bootDriveSeen = "<E> holds INFO_UF2.TXT:\n"
                                       "        | UF2 Bootloader v3.0\n"
                                       "        | Model: Raspberry Pi RP2\n"
                                       "        | Board-ID: RPI-RP2";
    // Taken from the embedded image, so that a new firmware image changes the expected texts with
    // it.
    const juce::String imageSize = juce::String (EmbeddedData::VorlanRX47_uf2Size);
    // The notice has a blank line between its two sentences. The record leaves blank lines out and
    // puts the second sentence on a continuation line, so this differs from the message on the
    // screen.
    const juce::String checkConnectionsAsRecorded = "There was an error trying to update your device!\n        | Please check connections and retry.";

    // Holds no state: the test body builds its own rig from the row.
    class UpdateRecord : public testing::TestWithParam<RecordedRun>
    {};

    // Each outcome leaves one block that tells which step failed and what the system said.
    TEST_P (UpdateRecord, TellsWhatEachStepSawAndDid)
    {
        // The row's function describes the machine before the update starts; nothing is changed
        // during the run.
        UpdateRig rig (GetParam().setUp);

        const auto record = runAndReadRecord (rig);

        // Only the start of the heading is compared, as the rest of that line is not fixed by the
        // scenario. ASSERT stops here because the cut after the heading means nothing if the
        // record opens with something else.
        ASSERT_TRUE (record.startsWith (updateRecord::blockStart + juce::String ("Update started ")));
        // These three lines are the same for every row, so a row lists only its steps.
        const auto facts = lines ({ "Program: VorlanRX47Updater under test",
                                    "Firmware image: " + imageSize + " bytes, SHA-256 " + EmbeddedData::VorlanRX47_uf2Sha256,
                                    "System: scripted machine" });
        // Cuts after the first line feed, leaving it out. A record without one gives an empty
        // string, which then fails the comparison.
        const auto afterHeading = record.fromFirstOccurrenceOf ("\n", false, false);
        // One comparison of the whole text, so a missing, extra or reordered line fails as much as
        // a wrong one. The times of the first row add up as follows: the listing ends at 140, a
        // pause of 500 and a mode command of 310 lead to 950, a second pause of 500 to 1450, and
        // one wait of 1000 between the two looks at the drive to 2450.
        EXPECT_EQ (afterHeading, facts + GetParam().steps);
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Outcomes, UpdateRecord, testing::Values (
        RecordedRun { "COMPLETED through the device commands, with what the mode command said",
                      [] (UpdateScenario& s) { s.commands.listing.runsMs = 140; s.commands.mode.runsMs = 310; s.commands.mode.output = "\r\nStatus for device COM5:\r\n-----------------------\r\n    Baud:            1200\r\n"; },
                      lines ({ "+     0 ms  drive roots: <C>, <E>",
                               "+     0 ms  no boot drive",
                               "+   140 ms  pnputil /enum-devices /connected: exit code 0 after 140 ms",
                               juce::String (listingStep).replace ("+     0 ms", "+   140 ms"),
                               "+   140 ms  port: COM5",
                               "+   950 ms  " + modeCommand + ": exit code 0 after 310 ms",
                               "+   950 ms  mode command said:",
                               "        | Status for device COM5:",
                               "        | -----------------------",
                               "        |     Baud:            1200",
                               "+  1450 ms  drive roots: <C>, <E>",
                               "+  1450 ms  " + bootDriveSeen,
                               "+  1450 ms  boot drive: <E>, new since the request",
                               "+  1450 ms  write: " + imageSize + " bytes to <E>/VorlanRX47.uf2",
                               "+  1450 ms  the boot drive is still there",
                               "+  2450 ms  the boot drive has gone",
                               "+  2450 ms  notice: COMPLETED: Your VORLAN RX47 has been updated!",
                               "+  2450 ms  status line: Update completed." }) },
        RecordedRun { "COMPLETED through the Ports class where pnputil knows no /enum-devices",
                      [] (UpdateScenario& s) {
                          // Usage text in place of a listing. Its blank line counts, which makes
                          // the 3 lines named in the record.
                          s.commands.listing.output = "Microsoft PnP Utility\r\n\r\nPNPUTIL [/add-driver <...> | /delete-driver <...>]\r\n";
                          // The failing exit code matters together with the missing block: in the
                          // ERROR (1) row the block is missing too, but the exit code is 0, and
                          // the run ends there without asking the Ports class.
                          s.commands.listing.exitCode = 87;
                          // Two ports, to show that the choice goes by the instance ID and not by
                          // position: COM3 comes first but belongs to another device, and only the
                          // instrument's entry reaches the record.
                          s.portsClass = juce::Array<ListedPort> { ListedPort { "FTDIBUS\\VID_0403+PID_6001+A\\0000", "COM3" },
                                                                    ListedPort { "USB\\VID_16D0&PID_13A1&MI_00\\6&1", "COM5" } };
                      },
                      lines ({ "+     0 ms  drive roots: <C>, <E>",
                               "+     0 ms  no boot drive",
                               "+     0 ms  pnputil /enum-devices /connected: exit code 87 after 0 ms",
                               "+     0 ms  listing: no block with VID_16D0&PID_13A1 among its 3 lines",
                               "+     0 ms  Ports class through SetupAPI, as the listing could not list:",
                               "        | USB\\VID_16D0&PID_13A1&MI_00\\6&1: port name \"COM5\"",
                               "+     0 ms  port: COM5",
                               "+   500 ms  " + modeCommand + ": exit code 0 after 0 ms",
                               "+   500 ms  mode command said: nothing",
                               "+  1000 ms  drive roots: <C>, <E>",
                               "+  1000 ms  " + bootDriveSeen,
                               "+  1000 ms  boot drive: <E>, new since the request",
                               "+  1000 ms  write: " + imageSize + " bytes to <E>/VorlanRX47.uf2",
                               "+  1000 ms  the boot drive is still there",
                               "+  2000 ms  the boot drive has gone",
                               "+  2000 ms  notice: COMPLETED: Your VORLAN RX47 has been updated!",
                               "+  2000 ms  status line: Update completed." }) },
        RecordedRun { "ERROR (1): no block of the instrument, only how long the listing was",
                      [] (UpdateScenario& s) { s.commands.listing.output = "Microsoft PnP Utility\r\n\r\nInstance ID: USB\\VID_0403&PID_6001\\A\r\nSerial (COM3)\r\n"; },
                      lines ({ "+     0 ms  drive roots: <C>, <E>",
                               "+     0 ms  no boot drive",
                               "+     0 ms  pnputil /enum-devices /connected: exit code 0 after 0 ms",
                               "+     0 ms  listing: no block with VID_16D0&PID_13A1 among its 4 lines",
                               "+     0 ms  port: the instrument is not listed",
                               "+     0 ms  notice: ERROR (1): Device not found!",
                               "        | Make sure a VORLAN RX47 is connected to your computer.",
                               "+     0 ms  status line: unchanged" }) },
        RecordedRun { "ERROR (2): the mode command hung and was ended at the time limit",
                      [] (UpdateScenario& s) { s.commands.mode.runsMs = 10 * 60 * 1000; },
                      lines ({ "+     0 ms  drive roots: <C>, <E>",
                               "+     0 ms  no boot drive",
                               "+     0 ms  pnputil /enum-devices /connected: exit code 0 after 0 ms",
                               listingStep,
                               "+     0 ms  port: COM5",
                               "+ 30500 ms  " + modeCommand + ": still running at the time limit, ended after 30000 ms",
                               "+ 30500 ms  notice: ERROR (2): Unable to set the device in BOOT mode.",
                               "        | Please disconnect the device, reconnect it then retry.",
                               "+ 30500 ms  status line: unchanged" }) },
        RecordedRun { "ERROR (4): the instrument ignored the request, which the mode command's exit code shows",
                      [] (UpdateScenario& s) { s.instrument.answersBootRequest = false; s.commands.mode.exitCode = 1; s.commands.mode.output = "Access is denied.\r\n"; },
                      lines ({ "+     0 ms  drive roots: <C>, <E>",
                               "+     0 ms  no boot drive",
                               "+     0 ms  pnputil /enum-devices /connected: exit code 0 after 0 ms",
                               listingStep,
                               "+     0 ms  port: COM5",
                               "+   500 ms  " + modeCommand + ": exit code 1 after 0 ms",
                               "+   500 ms  mode command said:",
                               "        | Access is denied.",
                               "+  1000 ms  drive roots: <C>, <E>", "+  1000 ms  no boot drive",
                               "+  2000 ms  drive roots: <C>, <E>", "+  2000 ms  no boot drive",
                               "+  3000 ms  drive roots: <C>, <E>", "+  3000 ms  no boot drive",
                               "+  4000 ms  drive roots: <C>, <E>", "+  4000 ms  no boot drive",
                               "+  5000 ms  drive roots: <C>, <E>", "+  5000 ms  no boot drive",
                               "+  6000 ms  notice: ERROR (4): " + checkConnectionsAsRecorded,
                               "+  6000 ms  status line: unchanged" }) },
        RecordedRun { "ERROR (5): the drive refused the write, in the system's words",
                      [] (UpdateScenario& s) { s.instrument.inBootloaderAtStart = true; s.instrument.targetIsAFolder = true; },
                      lines ({ "+     0 ms  drive roots: <C>, <E>",
                               "+     0 ms  " + bootDriveSeen,
                               "+     0 ms  pnputil /enum-devices /connected: exit code 0 after 0 ms",
                               listingWithoutInstrument,
                               "+     0 ms  boot drive: <E>, the only one, with the instrument not in normal mode",
                               "+     0 ms  write to <E>/VorlanRX47.uf2 failed: Is a directory",
                               "+     0 ms  notice: ERROR (5): " + checkConnectionsAsRecorded,
                               "+     0 ms  status line: unchanged" }) },
        RecordedRun { "ERROR (5): the drive had gone at the first look",
                      [] (UpdateScenario& s) { s.instrument.inBootloaderAtStart = true; s.instrument.driveGoneAtLook = 1; },
                      lines ({ "+     0 ms  drive roots: <C>, <E>",
                               "+     0 ms  " + bootDriveSeen,
                               "+     0 ms  pnputil /enum-devices /connected: exit code 0 after 0 ms",
                               listingWithoutInstrument,
                               "+     0 ms  boot drive: <E>, the only one, with the instrument not in normal mode",
                               "+     0 ms  write: " + imageSize + " bytes to <E>/VorlanRX47.uf2",
                               "+     0 ms  the boot drive has gone",
                               "+     0 ms  notice: ERROR (5): Make sure a VORLAN RX47 is connected to your computer.",
                               "+     0 ms  status line: Update failed." }) },
        RecordedRun { "ERROR (6): the drive stayed",
                      [] (UpdateScenario& s) { s.instrument.inBootloaderAtStart = true; s.instrument.driveGoneAtLook = 0; },
                      lines ({ "+     0 ms  drive roots: <C>, <E>",
                               "+     0 ms  " + bootDriveSeen,
                               "+     0 ms  pnputil /enum-devices /connected: exit code 0 after 0 ms",
                               listingWithoutInstrument,
                               "+     0 ms  boot drive: <E>, the only one, with the instrument not in normal mode",
                               "+     0 ms  write: " + imageSize + " bytes to <E>/VorlanRX47.uf2",
                               "+     0 ms  the boot drive is still there",
                               "+  1000 ms  the boot drive is still there",
                               "+  2000 ms  the boot drive is still there",
                               "+  3000 ms  the boot drive is still there",
                               "+  4000 ms  the boot drive is still there",
                               "+  5000 ms  notice: ERROR (6): " + checkConnectionsAsRecorded,
                               "+  5000 ms  status line: unchanged" }) },
        RecordedRun { "ERROR (2) through the serial port, in the system's words",
                      [] (UpdateScenario& s) { s.way = UpdateScenario::Way::serialPort; s.serialPort.opens = false; },
                      lines ({ "+     0 ms  drive roots: <C>, <E>",
                               "+     0 ms  no boot drive",
                               "+     0 ms  scripted port: /dev/ttyACM0",
                               "+     0 ms  port: /dev/ttyACM0",
                               "+   500 ms  cannot open /dev/ttyACM0: Device or resource busy",
                               "+   500 ms  notice: ERROR (2): Unable to set the device in BOOT mode.",
                               "        | Please disconnect the device, reconnect it then retry.",
                               "+   500 ms  status line: unchanged" }) }),
        rowNameFrom (&RecordedRun::what));
    // clang-format on

    TEST (UpdateRecord, AddsOneBlockPerRun)
    {
        // The first run ends with ERROR (4), because the scripted instrument ignores the boot
        // request.
        UpdateRig rig ([] (UpdateScenario& s) { s.instrument.answersBootRequest = false; });
        rig.run();
        // The empty set-up lets the second run complete. Keeping the same rig matters, as both
        // runs must write to the same record file.
        rig.rescript ({});
        rig.run();

        const auto record = rig.environment.updateRecord().loadFileAsString();
        // The first block stands at the very start with no line feed before it, so the first match
        // is the second block.
        const auto second = record.indexOf (juce::String ("\n") + updateRecord::blockStart);
        // A miss gives -1, and the splits below would then cut at a meaningless place.
        ASSERT_GT (second, 0);
        // Starting one character further on keeps the search from finding the same block again; -1
        // means that there is no third.
        EXPECT_EQ (record.indexOf (second + 1, juce::String ("\n") + updateRecord::blockStart), -1);
        // The earlier block must survive the second run.
        EXPECT_TRUE (record.substring (0, second).contains ("notice: ERROR (4)"));
        EXPECT_TRUE (record.substring (second).contains ("notice: COMPLETED"));
        // The second block tells of its own run alone and repeats nothing from the failed one.
        EXPECT_FALSE (record.substring (second).contains ("ERROR (4)"));
    }

    // A record that cannot be written leaves the update exactly as it is without one.
    class UnwritableRecord : public testing::TestWithParam<RecordedRun>
    {};

    // Performs the row's scenario twice, on two rigs that differ only in whether the record can be
    // written, and requires the same behaviour from both.
    TEST_P (UnwritableRecord, ChangesNothingInTheUpdate)
    {
        // Keeps the rig alive next to its outcome, as the trace and the clock are read after both
        // runs.
        struct Finished
        {
            // Held by pointer, so handing the result over moves the pointer and leaves the rig
            // where it is.
            std::unique_ptr<UpdateRig> rig;
            UpdateOutcome outcome;
        };

        // Has to capture this, because GetParam() is called inside the rig's set-up.
        auto runWithRecordAt = [this] (const juce::String& place, bool blockIt) {
            auto rig = std::make_unique<UpdateRig> ([this, place] (UpdateScenario& s) {
                GetParam().setUp (s);
                // Set after the row's own changes, so that no row can move the record elsewhere.
                s.environment.recordFile = place;
            });

            // Must come after the rig is built, since the folder belongs to it, and before the
            // run, which would otherwise find the way free.
            if (blockIt)
            {
                // A plain file takes the name that the record's path needs as a folder, so the
                // path cannot be created. EXPECT is used because ASSERT returns without a value,
                // which this lambda cannot do.
                EXPECT_TRUE ((rig->drives / "blocked").replaceWithText ("a file where the folder should be"));
            }

            const auto outcome = rig->run();

            // Proves that the block worked. Without this check two runs that both wrote their
            // record would pass as equal and show nothing.
            EXPECT_EQ (rig->environment.updateRecord().existsAsFile(), ! blockIt);
            // The rig is moved last, after everything that still needs it here.
            return Finished { std::move (rig), outcome };
        };

        const auto written = runWithRecordAt ("state/update-record.txt", false);
        // The same file name, but below the name that the plain file occupies.
        const auto refused = runWithRecordAt ("blocked/update-record.txt", true);

        // The same calls in the same order: a failed write may add no retry and skip no step.
        EXPECT_EQ (refused.rig->trace.calls, written.rig->trace.calls);
        // Equal elapsed time shows that the failure costs no extra pause, which the list of calls
        // alone might not tell for time spent inside a command.
        EXPECT_EQ (refused.rig->clock.elapsedMs, written.rig->clock.elapsedMs);
        EXPECT_EQ (refused.rig->waitedForDrive, written.rig->waitedForDrive);
        // The user must see the same ending, with no notice about the record itself.
        EXPECT_EQ (refused.outcome.noticeTitle, written.outcome.noticeTitle);
        EXPECT_EQ (refused.outcome.noticeMessage, written.outcome.noticeMessage);
        EXPECT_EQ (refused.outcome.statusText, written.outcome.statusText);
        EXPECT_EQ (refused.outcome.enablesStart, written.outcome.enablesStart);
        EXPECT_EQ (refused.outcome.quits, written.outcome.quits);
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Outcomes, UnwritableRecord, testing::Values (
        RecordedRun { "COMPLETED", [] (UpdateScenario&) {}, {} },
        RecordedRun { "ERROR (1)", [] (UpdateScenario& s) { s.commands.listing.output = "nothing"; }, {} },
        RecordedRun { "ERROR (4)", [] (UpdateScenario& s) { s.instrument.answersBootRequest = false; }, {} },
        RecordedRun { "ERROR (6)", [] (UpdateScenario& s) { s.instrument.driveGoneAtLook = 0; }, {} }),
        rowNameFrom (&RecordedRun::what));
    // clang-format on
}

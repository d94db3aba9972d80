/*
 * Checks which calls the update makes, in which order, and how it ends, by running it on a
 * scripted machine. The rig keeps a trace of lookups, commands, pauses and looks; the test adds
 * the notice and the quit that the outcome asks for and compares the whole as one string. Most
 * rows use the device commands, a smaller set the serial port. Separate suites cover port names
 * that must not reach a command line, drives of other boards, a failure that follows an earlier
 * failure, and the total waiting time. A rig can be given a new scenario between runs, which the
 * failure suite relies on.
 */
#include "support/RowName.h"
#include "support/UpdateRig.h"

#include "EmbeddedData.h"

#include <gtest/gtest.h>

namespace
{
    // The trace names a command even if it cannot start, so this entry tells that it was tried and
    // not that it worked.
    const juce::String listing = "run pnputil /enum-devices /connected";
    // For the default port only. Rows with another port spell the command out: "com5" is passed on
    // in its own case, and a listing that cannot start leaves the place before the colon empty.
    const juce::String modeCom5 = "run cmd.exe /D /C Mode COM5: Baud=1200 Parity=N Data=8 Stop=1";
    // Appears in the trace even when no image is compiled in. It comes after a drive has been
    // chosen, so a run that finds no drive never asks for the image.
    const juce::String fetchImage = "resource VorlanRX47_uf2";
    // Follows each lookup without a drive and each look that still finds the drive, the fifth
    // included. Five tries therefore cost five full pauses, and no sixth try follows the last one.
    const juce::String waitedOnce = "pause 1000";

    // The message of ERROR (1), also used when the listing hangs or gives a port name that is
    // refused.
    const juce::String deviceNotFound = "Device not found!\n\nMake sure a VORLAN RX47 is connected to your computer.";
    const juce::String noBootMode = "Unable to set the device in BOOT mode.\n\nPlease disconnect the device, reconnect it then retry.";
    // Shared by ERROR (4), ERROR (6) and the ERROR (5) of a failed write, so the title is what
    // tells them apart.
    const juce::String checkConnections = "There was an error trying to update your device!\n\nPlease check connections and retry.";
    // The other message of ERROR (5), for a drive that is gone at the first look after the write.
    const juce::String connectInstrument = "Make sure a VORLAN RX47 is connected to your computer.";
    // The two line feeds at the end belong to the message, which is compared exactly.
    const juce::String updated = "Your VORLAN RX47 has been updated!\n\n";

    // What the instrument's drive must hold in the end. This is separate from success: a run can
    // write the whole image and still end with an error.
    enum class OnDrive
    {
        nothing,
        image,
        // An existing file of the same name is not replaced: the new bytes go behind the old ones.
        earlierContentThenImage
    };

    // No value means that the outcome asks for no change of the status line. That is not the same
    // as an empty text, which would clear it.
    const std::optional<juce::String> unchanged;

    // One scenario with everything it must lead to. Each expected value is written out, so a
    // change in one of them does not hide behind another.
    struct Run
    {
        const char* what;
        // In the scripts, the numbers for lookups and looks count from 1 and 0 means never.
        // driveShowsAtLookup counts from the boot request on: with 5, the drive appears at the
        // sixth "lookup" of the trace, as the first comes before the listing.
        UpdateRig::SetUp setUp;
        // A hung command adds "ended after 30000". The rows with 29999 ms lie just below that
        // limit and go on as usual.
        juce::String calls; // closed by the notice, and the quit, that the outcome asks for
        juce::String title, message;
        // True once the boot request has gone out. It stays false if the drive was there from the
        // start, or if the run ends at the listing, the mode command or the opening of the port.
        bool waitsForDrive; // START is disabled from then on
        // False only for a completed update, which quits; every failure row must let the user try
        // again.
        bool enablesStart;
        // Only two endings set a text: "Update completed." on success and "Update failed." when
        // the drive is gone at the first look.
        std::optional<juce::String> status;
        OnDrive onDrive;
    };

    // Returns a copy of the embedded bytes, so that a test can compare or measure it like the
    // bytes read from the drive.
    juce::MemoryBlock firmwareImage()
    {
        return { EmbeddedData::VorlanRX47_uf2, (size_t) EmbeddedData::VorlanRX47_uf2Size };
    }

    // The update's calls, closed by the notice, and the quit, that its outcome asks the screen for.
    juce::String callsThen (const UpdateRig& rig, const UpdateOutcome& outcome)
    {
        // A copy, so adding the notice leaves the rig's own trace as the run left it.
        auto calls = rig.trace.calls;
        calls.add ("notice " + outcome.noticeTitle);

        // The notice comes first and the quit last, so the user can read the notice before the
        // program ends.
        if (outcome.quits)
            calls.add ("quit");

        // The separator must be the one that join() uses, as the two strings are compared
        // directly.
        return calls.joinIntoString (", ");
    }

    class UpdateRun : public testing::TestWithParam<Run>
    {};

    // The checks use EXPECT throughout, so a failing row reports all its differences at once. The
    // calls come first, as they usually show where the run took another way.
    TEST_P (UpdateRun, MakesTheseCallsAndEndsWithThisNotice)
    {
        const auto& run = GetParam();
        UpdateRig rig (run.setUp);

        const auto outcome = rig.run();

        EXPECT_EQ (callsThen (rig, outcome), run.calls);
        EXPECT_EQ (outcome.noticeTitle, run.title);
        EXPECT_EQ (outcome.noticeMessage, run.message);
        EXPECT_EQ (rig.waitedForDrive, run.waitsForDrive);
        EXPECT_EQ (outcome.enablesStart, run.enablesStart);
        EXPECT_EQ (outcome.statusText, run.status);

        // Stays empty for OnDrive::nothing, so such a row fails if a single byte reaches the
        // drive.
        juce::MemoryBlock expected;
        if (run.onDrive == OnDrive::image)
            expected = firmwareImage();
        if (run.onDrive == OnDrive::earlierContentThenImage)
        {
            // Seven characters without the closing zero, the same text that the row puts on the
            // drive beforehand.
            expected.append ("earlier", 7);
            expected.append (EmbeddedData::VorlanRX47_uf2, (size_t) EmbeddedData::VorlanRX47_uf2Size);
        }
        // Wrapped in EXPECT_TRUE, so a mismatch reports a plain false and not two operands with
        // the bytes of the image.
        EXPECT_TRUE (rig.instrument.bytesWrittenToDrive() == expected);
    }

    // Builds the expected trace in the form that callsThen() gives: "lookup" and "notice ERROR
    // (1)" become "lookup, notice ERROR (1)".
    juce::String join (std::initializer_list<juce::String> parts)
    {
        return juce::StringArray (parts.begin(), (int) parts.size()).joinIntoString (", ");
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Windows, UpdateRun, testing::Values (
        Run { "success from normal mode",
              [] (UpdateScenario&) {},
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500", "lookup", fetchImage, "look", waitedOnce, "look", "notice COMPLETED", "quit" }),
              "COMPLETED", updated, true, false, "Update completed.", OnDrive::image },
        Run { "drive already there: the listing without the instrument, no boot request, START never disabled",
              [] (UpdateScenario& s) { s.instrument.inBootloaderAtStart = true; },
              join ({ "lookup", listing, fetchImage, "look", waitedOnce, "look", "notice COMPLETED", "quit" }),
              "COMPLETED", updated, false, false, "Update completed.", OnDrive::image },
        Run { "listing cannot start: no notice, no pause, the port drops out of the mode command",
              [] (UpdateScenario& s) { s.commands.listing.starts = false; },
              join ({ "lookup", "run pnputil /enum-devices /connected",
                      "run cmd.exe /D /C Mode : Baud=1200 Parity=N Data=8 Stop=1", "pause 500",
                      "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce,
                      "notice ERROR (4)" }),
              "ERROR (4)", checkConnections, true, true, unchanged, OnDrive::nothing },
        Run { "no instrument in the listing",
              [] (UpdateScenario& s) { s.commands.listing.output = "Microsoft PnP Utility\r\n\r\nInstance ID: USB\\VID_0403&PID_6001\\A\r\n(COM3)\r\n"; },
              join ({ "lookup", listing, "notice ERROR (1)" }),
              "ERROR (1)", deviceNotFound, false, true, unchanged, OnDrive::nothing },
        Run { "mode command cannot start",
              [] (UpdateScenario& s) { s.commands.mode.starts = false; },
              join ({ "lookup", listing, "pause 500", "run cmd.exe /D /C Mode COM5: Baud=1200 Parity=N Data=8 Stop=1", "notice ERROR (2)" }),
              "ERROR (2)", noBootMode, false, true, unchanged, OnDrive::nothing },
        Run { "drive shows at the fifth lookup",
              [] (UpdateScenario& s) { s.instrument.driveShowsAtLookup = 5; },
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500",
                      "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce, "lookup",
                      fetchImage, "look", waitedOnce, "look", "notice COMPLETED", "quit" }),
              "COMPLETED", updated, true, false, "Update completed.", OnDrive::image },
        Run { "instrument ignores the request: five lookups, five pauses",
              [] (UpdateScenario& s) { s.instrument.answersBootRequest = false; },
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500",
                      "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce,
                      "notice ERROR (4)" }),
              "ERROR (4)", checkConnections, true, true, unchanged, OnDrive::nothing },
        Run { "no image compiled in: nothing is created on the drive",
              [] (UpdateScenario& s) { s.environment.hasImage = false; },
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500", "lookup", fetchImage, "notice ERROR (5)" }),
              "ERROR (5)", checkConnections, true, true, unchanged, OnDrive::nothing },
        Run { "the drive refuses the write",
              [] (UpdateScenario& s) { s.instrument.targetIsAFolder = true; },
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500", "lookup", fetchImage, "notice ERROR (5)" }),
              "ERROR (5)", checkConnections, true, true, unchanged, OnDrive::nothing },
        Run { "drive gone at the first look after the write",
              [] (UpdateScenario& s) { s.instrument.driveGoneAtLook = 1; },
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500", "lookup", fetchImage, "look", "notice ERROR (5)" }),
              "ERROR (5)", connectInstrument, true, true, "Update failed.", OnDrive::image },
        Run { "drive gone at the fifth look",
              [] (UpdateScenario& s) { s.instrument.driveGoneAtLook = 5; },
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500", "lookup", fetchImage,
                      "look", waitedOnce, "look", waitedOnce, "look", waitedOnce, "look", waitedOnce, "look",
                      "notice COMPLETED", "quit" }),
              "COMPLETED", updated, true, false, "Update completed.", OnDrive::image },
        Run { "drive still there at the fifth look",
              [] (UpdateScenario& s) { s.instrument.driveGoneAtLook = 0; },
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500", "lookup", fetchImage,
                      "look", waitedOnce, "look", waitedOnce, "look", waitedOnce, "look", waitedOnce, "look", waitedOnce,
                      "notice ERROR (6)" }),
              "ERROR (6)", checkConnections, true, true, unchanged, OnDrive::image },
        Run { "drive would go during the fifth pause: still ERROR (6)",
              [] (UpdateScenario& s) { s.instrument.driveGoneAtLook = 6; },
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500", "lookup", fetchImage,
                      "look", waitedOnce, "look", waitedOnce, "look", waitedOnce, "look", waitedOnce, "look", waitedOnce,
                      "notice ERROR (6)" }),
              "ERROR (6)", checkConnections, true, true, unchanged, OnDrive::image },
        Run { "a file of the same name is kept and the image appended",
              [] (UpdateScenario& s) { s.instrument.inBootloaderAtStart = true; s.instrument.fileAlreadyOnDrive = "earlier"; },
              join ({ "lookup", listing, fetchImage, "look", waitedOnce, "look", "notice COMPLETED", "quit" }),
              "COMPLETED", updated, false, false, "Update completed.", OnDrive::earlierContentThenImage },
        Run { "listing never ends: ended at the limit, as if no instrument were listed",
              [] (UpdateScenario& s) { s.commands.listing.runsMs = 10 * 60 * 1000; },
              join ({ "lookup", listing, "ended after 30000", "notice ERROR (1)" }),
              "ERROR (1)", deviceNotFound, false, true, unchanged, OnDrive::nothing },
        Run { "mode command never ends: ended at the limit, no boot mode",
              [] (UpdateScenario& s) { s.commands.mode.runsMs = 10 * 60 * 1000; },
              join ({ "lookup", listing, "pause 500", modeCom5, "ended after 30000", "notice ERROR (2)" }),
              "ERROR (2)", noBootMode, false, true, unchanged, OnDrive::nothing },
        Run { "both commands end just before the limit: the update goes on",
              [] (UpdateScenario& s) { s.commands.listing.runsMs = 29999; s.commands.mode.runsMs = 29999; },
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500", "lookup", fetchImage, "look", waitedOnce, "look", "notice COMPLETED", "quit" }),
              "COMPLETED", updated, true, false, "Update completed.", OnDrive::image },
        Run { "port name in another case reaches the command as listed",
              [] (UpdateScenario& s) { s.commands.listing.output = ScriptedDeviceCommands::listingWithPort ("com5"); s.instrument.answersBootRequest = false; },
              join ({ "lookup", listing, "pause 500", "run cmd.exe /D /C Mode com5: Baud=1200 Parity=N Data=8 Stop=1", "pause 500",
                      "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce,
                      "notice ERROR (4)" }),
              "ERROR (4)", checkConnections, true, true, unchanged, OnDrive::nothing }),
        rowNameFrom (&Run::what));
    // clang-format on

    // A port name from the listing goes into a cmd.exe command line only when it is a plain
    // COM port name; anything else ends the run as if no instrument had been found.
    class UnsafePortName : public testing::TestWithParam<const char*>
    {};

    // The names include a command after an ampersand, a missing number, a space, a colon, a
    // quotation mark, a path and a character outside ASCII. A check for "COM" at the front would
    // let most of them through, so the whole name has to fit.
    TEST_P (UnsafePortName, NeverReachesACommandLine)
    {
        // Puts the name where the listing normally shows COM5 and leaves the rest of the scenario
        // alone, so only the name can cause the ending.
        UpdateRig rig ([this] (UpdateScenario& s) { s.commands.listing.output = ScriptedDeviceCommands::listingWithPort (GetParam()); });

        const auto outcome = rig.run();

        // The trace stops right after the listing: neither the pause nor the mode command follows,
        // so the name is refused before a command line is built.
        EXPECT_EQ (callsThen (rig, outcome), join ({ "lookup", listing, "notice ERROR (1)" }));
        EXPECT_EQ (outcome.noticeMessage, deviceNotFound);
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Names, UnsafePortName, testing::Values (
        "COM5 & calc", "COM5: & del /q C:\\x &", "COM", "COM 7", "COM5:", "COM5 \"", "..\\COM5", "COM\xc2\xb2"),
        rowNameOf);
    // clang-format on

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (SerialPort, UpdateRun, testing::Values (
        Run { "success through the serial port",
              [] (UpdateScenario& s) { s.way = UpdateScenario::Way::serialPort; },
              join ({ "lookup", "find port", "pause 500", "open /dev/ttyACM0", "pause 500", "lookup", fetchImage, "look", waitedOnce, "look",
                      "notice COMPLETED", "quit" }),
              "COMPLETED", updated, true, false, "Update completed.", OnDrive::image },
        Run { "no instrument port",
              [] (UpdateScenario& s) { s.way = UpdateScenario::Way::serialPort; s.serialPort.port = {}; },
              join ({ "lookup", "find port", "notice ERROR (1)" }),
              "ERROR (1)", deviceNotFound, false, true, unchanged, OnDrive::nothing },
        Run { "port cannot be opened",
              [] (UpdateScenario& s) { s.way = UpdateScenario::Way::serialPort; s.serialPort.opens = false; },
              join ({ "lookup", "find port", "pause 500", "open /dev/ttyACM0", "notice ERROR (2)" }),
              "ERROR (2)", noBootMode, false, true, unchanged, OnDrive::nothing }),
        rowNameFrom (&Run::what));
    // clang-format on

    // Every RP2040 board in its bootloader shows the same drive: the image goes to the
    // instrument's alone, and a drive that may be another board's is never written.
    struct BoardsRun
    {
        // Says what the drives look like and what must follow; the test name is made from it.
        const char* what;
        // Drives are told apart in two ways. Without USB ports, a drive that was there before the
        // request is passed over, and two new ones at once count as undecided. With ports, the
        // instrument's "1-2" decides against a drive on "1-4", even if both appear together.
        UpdateRig::SetUp setUp;
        const char* written; // the drive that holds the image, or nullptr
        // ERROR (4) in the rows where nothing is written: an undecided choice ends like a drive
        // that never showed.
        juce::String title;
    };

    class WithOtherBoards : public testing::TestWithParam<BoardsRun>
    {};

    // Looks at the result from three sides: the instrument's drive, the drives of the other
    // boards, and the drive that the record names.
    TEST_P (WithOtherBoards, OnlyTheInstrumentsDriveIsWritten)
    {
        const auto& run = GetParam();
        UpdateRig rig (run.setUp);

        // The run happens inside this check, so it must stay ahead of those that read the drives
        // and the record.
        EXPECT_EQ (rig.run().noticeTitle, run.title);
        // The size is enough here, as UpdateRun compares the bytes themselves.
        EXPECT_EQ (rig.instrument.bytesWrittenToDrive().getSize(), run.written != nullptr ? firmwareImage().getSize() : 0u);

        // Each other board's drive holds its information file and nothing else.
        for (const auto& file : rig.environment.filesOnOtherBoards())
            EXPECT_TRUE (file.endsWith ("/INFO_UF2.TXT")) << file;

        const auto record = rig.environment.updateRecord().loadFileAsString();
        if (run.written != nullptr)
        {
            // Ties the written drive to the expected letter, which the size alone would not do.
            // The record gives the reason for the choice behind the path, and that part is left
            // open.
            EXPECT_TRUE (record.contains ("boot drive: " + (rig.drives / run.written).getFullPathName())) << record;
        }
    }

    using Board = ScriptedEnvironment::OtherBoard;

    // Scripts an instrument whose serial port and boot drive report the same USB port, as when it
    // stays plugged in while it restarts. Rows that need another port for the drive, or none, must
    // change bootDriveUsbPortPath after this call, because it sets both.
    void serialPortOn (UpdateScenario& s, const char* usbPort)
    {
        s.way = UpdateScenario::Way::serialPort;
        s.serialPort.usbPortPath = usbPort;
        s.environment.bootDriveUsbPortPath = usbPort;
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Drives, WithOtherBoards, testing::Values (
        BoardsRun { "normal mode, another board's drive there before the request: the new drive",
                    [] (UpdateScenario& s) { s.environment.otherBoards = { Board { "D", {} } }; },
                    "E", "COMPLETED" },
        BoardsRun { "normal mode, another board's drive after the instrument's letter: the new drive",
                    [] (UpdateScenario& s) { s.environment.otherBoards = { Board { "F", {} } }; },
                    "E", "COMPLETED" },
        BoardsRun { "normal mode, only another board's drive, request ignored: nothing written",
                    [] (UpdateScenario& s) { s.environment.otherBoards = { Board { "D", {} } }; s.instrument.answersBootRequest = false; },
                    nullptr, "ERROR (4)" },
        BoardsRun { "in the bootloader, the only drive: written at once",
                    [] (UpdateScenario& s) { s.instrument.inBootloaderAtStart = true; },
                    "E", "COMPLETED" },
        BoardsRun { "in the bootloader beside another board's drive: nothing written",
                    [] (UpdateScenario& s) { s.instrument.inBootloaderAtStart = true; s.environment.otherBoards = { Board { "D", {} } }; },
                    nullptr, "ERROR (4)" },
        BoardsRun { "listing cannot start, the only drive: written at once",
                    [] (UpdateScenario& s) { s.instrument.inBootloaderAtStart = true; s.commands.listing.starts = false; },
                    "E", "COMPLETED" },
        BoardsRun { "another board's drive shows with the instrument's: neither is written",
                    [] (UpdateScenario& s) { s.environment.otherBoards = { Board { "D", {}, true } }; },
                    nullptr, "ERROR (4)" },
        BoardsRun { "USB ports told: another board's drive with the instrument's, on its own port",
                    [] (UpdateScenario& s) { serialPortOn (s, "1-2"); s.environment.otherBoards = { Board { "D", "1-4", true } }; },
                    "E", "COMPLETED" },
        BoardsRun { "USB ports told: another board's drive there before, on another port",
                    [] (UpdateScenario& s) { serialPortOn (s, "1-2"); s.environment.otherBoards = { Board { "F", "1-4" } }; },
                    "E", "COMPLETED" },
        BoardsRun { "USB ports told: a new drive on another port than the instrument's",
                    [] (UpdateScenario& s) { serialPortOn (s, "1-2"); s.environment.bootDriveUsbPortPath = "1-3"; },
                    nullptr, "ERROR (4)" },
        BoardsRun { "USB port told for the instrument, none for a new drive: taken",
                    [] (UpdateScenario& s) { serialPortOn (s, "1-2"); s.environment.bootDriveUsbPortPath = {}; },
                    "E", "COMPLETED" }),
        rowNameFrom (&BoardsRun::what));
    // clang-format on

    // After "Update failed.", a later run that fails in any way leaves the status line as it is,
    // and START enabled.
    struct LaterFailure
    {
        // Serves both as the expected title and as the name of the test, so no title may occur
        // twice in the suite.
        const char* title;
        // Applied to the second run only; the first is the same for all rows.
        UpdateRig::SetUp setUp;
    };

    class AfterUpdateFailed : public testing::TestWithParam<LaterFailure>
    {};

    // Uses one rig for two runs, so anything the first failure leaves behind could show in the
    // second.
    TEST_P (AfterUpdateFailed, ALaterFailureLeavesTheStatusLine)
    {
        // A drive gone at the first look is the failure that sets a status text, which the later
        // run must then leave alone.
        UpdateRig rig ([] (UpdateScenario& s) { s.instrument.driveGoneAtLook = 1; });
        // The starting point of the test; without that text there would be nothing to preserve, so
        // the test stops here.
        ASSERT_EQ (rig.run().statusText, "Update failed.");

        // Replaces the scenario between the runs, so the vanishing drive of the first does not
        // decide the second.
        rig.rescript (GetParam().setUp);
        const auto later = rig.run();

        EXPECT_EQ (later.noticeTitle, GetParam().title);
        // Checks that no text is asked for at all. Asking for "Update failed." again would fail
        // here, though the user would see no difference.
        EXPECT_EQ (later.statusText, unchanged);
        EXPECT_TRUE (later.enablesStart);
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Failures, AfterUpdateFailed, testing::Values (
        LaterFailure { "ERROR (1)", [] (UpdateScenario& s) { s.commands.listing.output = "nothing connected\r\n"; } },
        LaterFailure { "ERROR (2)", [] (UpdateScenario& s) { s.commands.mode.starts = false; } },
        LaterFailure { "ERROR (4)", [] (UpdateScenario& s) { s.instrument.answersBootRequest = false; } },
        LaterFailure { "ERROR (5)", [] (UpdateScenario& s) { s.environment.hasImage = false; } },
        LaterFailure { "ERROR (6)", [] (UpdateScenario& s) { s.instrument.driveGoneAtLook = 0; } }),
        rowNameFrom (&LaterFailure::title));
    // clang-format on

    TEST (UpdateRuns, DriveNeverShowingTakesFiveSecondsOfPausesAfterTheCommands)
    {
        // With 0 the drive never shows, although the instrument accepts the request, so all five
        // lookups after it are used up.
        UpdateRig rig ([] (UpdateScenario& s) { s.instrument.driveShowsAtLookup = 0; });
        rig.run();

        // One pause before the mode command, one after it and five waits for the drive give 6000
        // ms. The scripted commands take no time by default, so the pauses are all that counts.
        EXPECT_EQ (rig.clock.elapsedMs, 500 + 500 + 5 * 1000);
    }
}

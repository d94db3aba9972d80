#include "ui/MainComponent.h"

#include "support/ScriptedInstrument.h"
#include "support/RowName.h"

#include "EmbeddedData.h"

#include <gtest/gtest.h>

namespace
{
    const juce::String listing = "start pnputil /enum-devices /connected, read";
    const juce::String modeCom5 = "start cmd.exe /D /C Mode COM5: Baud=1200 Parity=N Data=8 Stop=1, read";
    const juce::String fetchImage = "resource VorlanRX47_uf2";
    const juce::String waitedOnce = "pause 1000";

    const juce::String deviceNotFound = "Device not found!\n\nMake sure a VORLAN RX47 is connected to your computer.";
    const juce::String noBootMode = "Unable to set the device in BOOT mode.\n\nPlease disconnect the device, reconnect it then retry.";
    const juce::String checkConnections = "There was an error trying to update your device!\n\nPlease check connections and retry.";
    const juce::String connectInstrument = "Make sure a VORLAN RX47 is connected to your computer.";
    const juce::String updated = "Your VORLAN RX47 has been updated!\n\n";
    const juce::String firstStatus = "Make sure the device is connected then press Start button.";

    enum class OnDrive
    {
        nothing,
        image,
        earlierContentThenImage
    };

    struct Run
    {
        const char* what;
        std::function<void (InstrumentScript&)> setUp;
        juce::String calls;
        juce::String title, message;
        bool startEnabledDuringNotice;
        juce::String status;
        OnDrive onDrive;
    };

    juce::MemoryBlock firmwareImage()
    {
        return { EmbeddedData::VorlanRX47_uf2, (size_t) EmbeddedData::VorlanRX47_uf2Size };
    }

    class UpdateRun : public testing::TestWithParam<Run>
    {};

    TEST_P (UpdateRun, MakesTheseCallsAndEndsWithThisNotice)
    {
        const auto& run = GetParam();
        InstrumentScript script;
        run.setUp (script);

        ScriptedInstrument instrument (script);
        MainComponent screen (instrument, instrument);
        instrument.watch (screen);

        screen.runUpdate();

        EXPECT_EQ (instrument.calls.joinIntoString (", "), run.calls);

        ASSERT_EQ (instrument.notices.size(), 1u);
        const auto& notice = instrument.notices.front();
        EXPECT_EQ (notice.title, run.title);
        EXPECT_EQ (notice.message, run.message);
        EXPECT_EQ (notice.startEnabled, run.startEnabledDuringNotice);
        EXPECT_EQ (notice.status, run.status);

        juce::MemoryBlock expected;
        if (run.onDrive == OnDrive::image)
            expected = firmwareImage();
        if (run.onDrive == OnDrive::earlierContentThenImage)
        {
            expected.append ("earlier", 7);
            expected.append (EmbeddedData::VorlanRX47_uf2, (size_t) EmbeddedData::VorlanRX47_uf2Size);
        }
        EXPECT_TRUE (instrument.bytesWrittenToDrive() == expected);
    }

    juce::String join (std::initializer_list<juce::String> parts)
    {
        return juce::StringArray (parts.begin(), (int) parts.size()).joinIntoString (", ");
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Windows, UpdateRun, testing::Values (
        Run { "success from normal mode",
              [] (InstrumentScript&) {},
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500", "lookup", fetchImage, "look", waitedOnce, "look", "notice COMPLETED", "quit" }),
              "COMPLETED", updated, false, "Update completed.", OnDrive::image },
        Run { "drive already there: the listing without the instrument, no boot request, START never disabled",
              [] (InstrumentScript& s) { s.inBootloaderAtStart = true; },
              join ({ "lookup", listing, fetchImage, "look", waitedOnce, "look", "notice COMPLETED", "quit" }),
              "COMPLETED", updated, true, "Update completed.", OnDrive::image },
        Run { "listing cannot start: no notice, no pause, the port drops out of the mode command",
              [] (InstrumentScript& s) { s.listingStarts = false; },
              join ({ "lookup", "start pnputil /enum-devices /connected",
                      "start cmd.exe /D /C Mode : Baud=1200 Parity=N Data=8 Stop=1", "read", "pause 500",
                      "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce,
                      "notice ERROR (4)" }),
              "ERROR (4)", checkConnections, true, firstStatus, OnDrive::nothing },
        Run { "no instrument in the listing",
              [] (InstrumentScript& s) { s.listing = "Microsoft PnP Utility\r\n\r\nInstance ID: USB\\VID_0403&PID_6001\\A\r\n(COM3)\r\n"; },
              join ({ "lookup", listing, "notice ERROR (1)" }),
              "ERROR (1)", deviceNotFound, true, firstStatus, OnDrive::nothing },
        Run { "mode command cannot start",
              [] (InstrumentScript& s) { s.modeStarts = false; },
              join ({ "lookup", listing, "pause 500", "start cmd.exe /D /C Mode COM5: Baud=1200 Parity=N Data=8 Stop=1", "notice ERROR (2)" }),
              "ERROR (2)", noBootMode, true, firstStatus, OnDrive::nothing },
        Run { "drive shows at the fifth lookup",
              [] (InstrumentScript& s) { s.driveShowsAtLookup = 5; },
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500",
                      "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce, "lookup",
                      fetchImage, "look", waitedOnce, "look", "notice COMPLETED", "quit" }),
              "COMPLETED", updated, false, "Update completed.", OnDrive::image },
        Run { "instrument ignores the request: five lookups, five pauses",
              [] (InstrumentScript& s) { s.answersBootRequest = false; },
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500",
                      "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce,
                      "notice ERROR (4)" }),
              "ERROR (4)", checkConnections, true, firstStatus, OnDrive::nothing },
        Run { "no image compiled in: nothing is created on the drive",
              [] (InstrumentScript& s) { s.hasImage = false; },
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500", "lookup", fetchImage, "notice ERROR (5)" }),
              "ERROR (5)", checkConnections, true, firstStatus, OnDrive::nothing },
        Run { "the drive refuses the write",
              [] (InstrumentScript& s) { s.targetIsAFolder = true; },
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500", "lookup", fetchImage, "notice ERROR (5)" }),
              "ERROR (5)", checkConnections, true, firstStatus, OnDrive::nothing },
        Run { "drive gone at the first look after the write",
              [] (InstrumentScript& s) { s.driveGoneAtLook = 1; },
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500", "lookup", fetchImage, "look", "notice ERROR (5)" }),
              "ERROR (5)", connectInstrument, true, "Update failed.", OnDrive::image },
        Run { "drive gone at the fifth look",
              [] (InstrumentScript& s) { s.driveGoneAtLook = 5; },
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500", "lookup", fetchImage,
                      "look", waitedOnce, "look", waitedOnce, "look", waitedOnce, "look", waitedOnce, "look",
                      "notice COMPLETED", "quit" }),
              "COMPLETED", updated, false, "Update completed.", OnDrive::image },
        Run { "drive still there at the fifth look",
              [] (InstrumentScript& s) { s.driveGoneAtLook = 0; },
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500", "lookup", fetchImage,
                      "look", waitedOnce, "look", waitedOnce, "look", waitedOnce, "look", waitedOnce, "look", waitedOnce,
                      "notice ERROR (6)" }),
              "ERROR (6)", checkConnections, true, firstStatus, OnDrive::image },
        Run { "drive would go during the fifth pause: still ERROR (6)",
              [] (InstrumentScript& s) { s.driveGoneAtLook = 6; },
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500", "lookup", fetchImage,
                      "look", waitedOnce, "look", waitedOnce, "look", waitedOnce, "look", waitedOnce, "look", waitedOnce,
                      "notice ERROR (6)" }),
              "ERROR (6)", checkConnections, true, firstStatus, OnDrive::image },
        Run { "a file of the same name is kept and the image appended",
              [] (InstrumentScript& s) { s.inBootloaderAtStart = true; s.fileAlreadyOnDrive = "earlier"; },
              join ({ "lookup", listing, fetchImage, "look", waitedOnce, "look", "notice COMPLETED", "quit" }),
              "COMPLETED", updated, true, "Update completed.", OnDrive::earlierContentThenImage },
        Run { "listing never ends: ended at the limit, as if no instrument were listed",
              [] (InstrumentScript& s) { s.listingRunsMs = 10 * 60 * 1000; },
              join ({ "lookup", listing, "ended after 30000", "notice ERROR (1)" }),
              "ERROR (1)", deviceNotFound, true, firstStatus, OnDrive::nothing },
        Run { "mode command never ends: ended at the limit, no boot mode",
              [] (InstrumentScript& s) { s.modeRunsMs = 10 * 60 * 1000; },
              join ({ "lookup", listing, "pause 500", modeCom5, "ended after 30000", "notice ERROR (2)" }),
              "ERROR (2)", noBootMode, true, firstStatus, OnDrive::nothing },
        Run { "both commands end just before the limit: the update goes on",
              [] (InstrumentScript& s) { s.listingRunsMs = 29999; s.modeRunsMs = 29999; },
              join ({ "lookup", listing, "pause 500", modeCom5, "pause 500", "lookup", fetchImage, "look", waitedOnce, "look", "notice COMPLETED", "quit" }),
              "COMPLETED", updated, false, "Update completed.", OnDrive::image },
        Run { "port name in another case reaches the command as listed",
              [] (InstrumentScript& s) { s.listing = ScriptedInstrument::listingWithPort ("com5"); s.answersBootRequest = false; },
              join ({ "lookup", listing, "pause 500", "start cmd.exe /D /C Mode com5: Baud=1200 Parity=N Data=8 Stop=1", "read", "pause 500",
                      "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce, "lookup", waitedOnce,
                      "notice ERROR (4)" }),
              "ERROR (4)", checkConnections, true, firstStatus, OnDrive::nothing }),
        rowNameFrom (&Run::what));
    // clang-format on

    // A port name from the listing goes into a cmd.exe command line only when it is a plain
    // COM port name; anything else ends the run as if no instrument had been found.
    class UnsafePortName : public testing::TestWithParam<const char*>
    {};

    TEST_P (UnsafePortName, NeverReachesACommandLine)
    {
        InstrumentScript script;
        script.listing = ScriptedInstrument::listingWithPort (GetParam());

        ScriptedInstrument instrument (script);
        MainComponent screen (instrument, instrument);
        instrument.watch (screen);
        screen.runUpdate();

        EXPECT_EQ (instrument.calls.joinIntoString (", "), join ({ "lookup", listing, "notice ERROR (1)" }));
        ASSERT_EQ (instrument.notices.size(), 1u);
        EXPECT_EQ (instrument.notices.front().message, deviceNotFound);
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Names, UnsafePortName, testing::Values (
        "COM5 & calc", "COM5: & del /q C:\\x &", "COM", "COM 7", "COM5:", "COM5 \"", "..\\COM5", "COM\xc2\xb2"),
        rowNameOf);
    // clang-format on

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (SerialPort, UpdateRun, testing::Values (
        Run { "success through the serial port",
              [] (InstrumentScript& s) { s.way = InstrumentScript::Way::serialPort; },
              join ({ "lookup", "find port", "pause 500", "open /dev/ttyACM0", "pause 500", "lookup", fetchImage, "look", waitedOnce, "look",
                      "notice COMPLETED", "quit" }),
              "COMPLETED", updated, false, "Update completed.", OnDrive::image },
        Run { "no instrument port",
              [] (InstrumentScript& s) { s.way = InstrumentScript::Way::serialPort; s.serialPort = {}; },
              join ({ "lookup", "find port", "notice ERROR (1)" }),
              "ERROR (1)", deviceNotFound, true, firstStatus, OnDrive::nothing },
        Run { "port cannot be opened",
              [] (InstrumentScript& s) { s.way = InstrumentScript::Way::serialPort; s.portOpens = false; },
              join ({ "lookup", "find port", "pause 500", "open /dev/ttyACM0", "notice ERROR (2)" }),
              "ERROR (2)", noBootMode, true, firstStatus, OnDrive::nothing }),
        rowNameFrom (&Run::what));
    // clang-format on

    // Every RP2040 board in its bootloader shows the same drive: the image goes to the
    // instrument's alone, and a drive that may be another board's is never written.
    struct BoardsRun
    {
        const char* what;
        std::function<void (InstrumentScript&)> setUp;
        const char* written; // the drive that holds the image, or nullptr
        juce::String title;
    };

    class WithOtherBoards : public testing::TestWithParam<BoardsRun>
    {};

    TEST_P (WithOtherBoards, OnlyTheInstrumentsDriveIsWritten)
    {
        const auto& run = GetParam();
        InstrumentScript script;
        run.setUp (script);

        ScriptedInstrument instrument (script);
        MainComponent screen (instrument, instrument);
        instrument.watch (screen);
        screen.runUpdate();

        ASSERT_EQ (instrument.notices.size(), 1u);
        EXPECT_EQ (instrument.notices.front().title, run.title);
        EXPECT_EQ (instrument.bytesWrittenToDrive().getSize(), run.written != nullptr ? firmwareImage().getSize() : 0u);

        // Each other board's drive holds its information file and nothing else.
        for (const auto& file : instrument.filesOnOtherBoards())
            EXPECT_TRUE (file.endsWith ("/INFO_UF2.TXT")) << file;

        const auto record = instrument.supportRecord().loadFileAsString();
        if (run.written != nullptr)
        {
            EXPECT_TRUE (record.contains ("boot drive: " + instrument.machineFolder().getChildFile (run.written).getFullPathName())) << record;
        }
    }

    using Board = InstrumentScript::OtherBoard;

    void serialPortOn (InstrumentScript& s, const char* usbPort)
    {
        s.way = InstrumentScript::Way::serialPort;
        s.usbPortPath = usbPort;
        s.bootDriveUsbPortPath = usbPort;
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Drives, WithOtherBoards, testing::Values (
        BoardsRun { "normal mode, another board's drive there before the request: the new drive",
                    [] (InstrumentScript& s) { s.otherBoards = { Board { "D", {} } }; },
                    "E", "COMPLETED" },
        BoardsRun { "normal mode, another board's drive after the instrument's letter: the new drive",
                    [] (InstrumentScript& s) { s.otherBoards = { Board { "F", {} } }; },
                    "E", "COMPLETED" },
        BoardsRun { "normal mode, only another board's drive, request ignored: nothing written",
                    [] (InstrumentScript& s) { s.otherBoards = { Board { "D", {} } }; s.answersBootRequest = false; },
                    nullptr, "ERROR (4)" },
        BoardsRun { "in the bootloader, the only drive: written at once",
                    [] (InstrumentScript& s) { s.inBootloaderAtStart = true; },
                    "E", "COMPLETED" },
        BoardsRun { "in the bootloader beside another board's drive: nothing written",
                    [] (InstrumentScript& s) { s.inBootloaderAtStart = true; s.otherBoards = { Board { "D", {} } }; },
                    nullptr, "ERROR (4)" },
        BoardsRun { "listing cannot start, the only drive: written at once",
                    [] (InstrumentScript& s) { s.inBootloaderAtStart = true; s.listingStarts = false; },
                    "E", "COMPLETED" },
        BoardsRun { "another board's drive shows with the instrument's: neither is written",
                    [] (InstrumentScript& s) { s.otherBoards = { Board { "D", {}, true } }; },
                    nullptr, "ERROR (4)" },
        BoardsRun { "USB ports told: another board's drive with the instrument's, on its own port",
                    [] (InstrumentScript& s) { serialPortOn (s, "1-2"); s.otherBoards = { Board { "D", "1-4", true } }; },
                    "E", "COMPLETED" },
        BoardsRun { "USB ports told: another board's drive there before, on another port",
                    [] (InstrumentScript& s) { serialPortOn (s, "1-2"); s.otherBoards = { Board { "F", "1-4" } }; },
                    "E", "COMPLETED" },
        BoardsRun { "USB ports told: a new drive on another port than the instrument's",
                    [] (InstrumentScript& s) { serialPortOn (s, "1-2"); s.bootDriveUsbPortPath = "1-3"; },
                    nullptr, "ERROR (4)" },
        BoardsRun { "USB port told for the instrument, none for a new drive: taken",
                    [] (InstrumentScript& s) { serialPortOn (s, "1-2"); s.bootDriveUsbPortPath = {}; },
                    "E", "COMPLETED" }),
        rowNameFrom (&BoardsRun::what));
    // clang-format on

    // After "Update failed.", a later run that fails in any way leaves that text standing.
    struct LaterFailure
    {
        const char* title;
        std::function<void (InstrumentScript&)> setUp;
    };

    class AfterUpdateFailed : public testing::TestWithParam<LaterFailure>
    {};

    TEST_P (AfterUpdateFailed, ALaterFailureLeavesTheStatusLine)
    {
        InstrumentScript takesImageAtOnce;
        takesImageAtOnce.driveGoneAtLook = 1;

        ScriptedInstrument instrument (takesImageAtOnce);
        MainComponent screen (instrument, instrument);
        instrument.watch (screen);
        screen.runUpdate();
        ASSERT_EQ (instrument.notices.back().status, "Update failed.");

        InstrumentScript later;
        GetParam().setUp (later);
        instrument.rescript (later);
        screen.runUpdate();

        ASSERT_EQ (instrument.notices.size(), 2u);
        EXPECT_EQ (instrument.notices.back().title, GetParam().title);
        EXPECT_EQ (instrument.notices.back().status, "Update failed.");
        EXPECT_TRUE (instrument.notices.back().startEnabled);
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Failures, AfterUpdateFailed, testing::Values (
        LaterFailure { "ERROR (1)", [] (InstrumentScript& s) { s.listing = "nothing connected\r\n"; } },
        LaterFailure { "ERROR (2)", [] (InstrumentScript& s) { s.modeStarts = false; } },
        LaterFailure { "ERROR (4)", [] (InstrumentScript& s) { s.answersBootRequest = false; } },
        LaterFailure { "ERROR (5)", [] (InstrumentScript& s) { s.hasImage = false; } },
        LaterFailure { "ERROR (6)", [] (InstrumentScript& s) { s.driveGoneAtLook = 0; } }),
        rowNameFrom (&LaterFailure::title));
    // clang-format on

    TEST (UpdateRuns, DriveNeverShowingTakesFiveSecondsOfPausesAfterTheCommands)
    {
        InstrumentScript script;
        script.driveShowsAtLookup = 0;
        ScriptedInstrument instrument (script);
        MainComponent screen (instrument, instrument);
        instrument.watch (screen);
        screen.runUpdate();

        EXPECT_EQ (instrument.elapsedMs, 500 + 500 + 5 * 1000);
    }
}

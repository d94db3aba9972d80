// The Windows side of the platform layer, run under Wine by tests/windows/unit-tests.sh, which
// sets up the drives that the drive tests name.

#include "platform/DeviceCommandsRequest.h"
#include "platform/SystemCommandRunner.h"
#include "platform/SystemEnvironment.h"
#include "platform/native/WindowsHeaders.h"

#include "support/CollectedNotes.h"
#include "support/RowName.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <future>

namespace
{
    juce::String environmentVariable (const char* name)
    {
        return juce::SystemStats::getEnvironmentVariable (name, {});
    }

    // Where Windows keeps its own programs, as the system's environment names it.
    juce::String systemFolder()
    {
        return environmentVariable ("SystemRoot") + "\\system32";
    }

    TEST (SystemCommandLines, NameEachProgramByItsPathInTheSystemFolder)
    {
        const auto folder = systemFolder();
        const auto listing = SystemCommandRunner::systemCommandLine (deviceCommands::listing);
        const auto mode = SystemCommandRunner::systemCommandLine (deviceCommands::modeStart + juce::String ("COM5") + deviceCommands::modeEnd);

        EXPECT_TRUE (listing.equalsIgnoreCase (folder + "\\pnputil.exe /enum-devices /connected")) << listing;
        EXPECT_TRUE (mode.equalsIgnoreCase (folder + "\\cmd.exe /D /C " + folder + "\\mode.com COM5: Baud=1200 Parity=N Data=8 Stop=1")) << mode;
    }

    TEST (SystemCommandLines, StartAndGiveTheirOutput)
    {
        SystemCommandRunner runner;
        juce::ChildProcess process;

        ASSERT_TRUE (runner.start (process, "cmd.exe /C echo from the system folder"));
        EXPECT_EQ (runner.readAllOutput (process, deviceCommands::timeLimitMs), juce::String ("from the system folder\r\n"));
    }

    // cmd.exe runs its command as a child of its own: a command that is still running at the
    // limit is ended together with what it started, which would otherwise hold the port.
    TEST (CommandTimeLimit, EndsTheCommandWithWhatItStarted)
    {
        TemporaryFolder folder;
        const auto idFile = folder / "started.txt";
        const auto hang = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("hang.exe");

        SystemCommandRunner runner;
        juce::ChildProcess process;
        ASSERT_TRUE (runner.start (process, "cmd.exe /C " + hang.getFullPathName() + " " + idFile.getFullPathName()));
        auto output = std::async (std::launch::async, [&] { return runner.readAllOutput (process, 3000); });

        // What the command started holds the output pipe open: while it runs, the read never ends.
        const auto ended = output.wait_for (std::chrono::seconds (30)) == std::future_status::ready;
        const auto startedId = (DWORD) idFile.loadFileAsString().getLargeIntValue();
        auto started = OpenProcess (SYNCHRONIZE | PROCESS_TERMINATE, FALSE, startedId);

        if (started != nullptr && WaitForSingleObject (started, ended ? 5000 : 0) != WAIT_OBJECT_0)
        {
            ADD_FAILURE() << "what the command started still runs";
            TerminateProcess (started, 1);
        }

        EXPECT_TRUE (ended) << "the read did not end at the limit";
        EXPECT_EQ (output.get(), std::nullopt);
        EXPECT_FALSE (process.isRunning());
        EXPECT_NE (startedId, 0u) << "the command's own program never started";

        if (started != nullptr)
            CloseHandle (started);
    }

    // The drive lookup is never offered a network drive, whose queries can block while its
    // server is away.
    TEST (DriveRoots, LeaveOutNetworkDrives)
    {
        const auto network = environmentVariable ("RX47_NETWORK_DRIVE");
        const auto removable = environmentVariable ("RX47_REMOVABLE_DRIVE");
        ASSERT_TRUE (network.isNotEmpty() && removable.isNotEmpty()) << "unit-tests.sh sets up the drives";

        SystemEnvironment environment;
        CollectedNotes notes;
        juce::StringArray roots;
        for (const auto& root : environment.getDriveRoots ({}, notes))
            roots.add (root.root.getFullPathName());

        EXPECT_FALSE (roots.contains (network)) << roots.joinIntoString (" ");
        EXPECT_TRUE (roots.contains (removable)) << roots.joinIntoString (" ");
        EXPECT_TRUE (roots.contains ("C:")) << roots.joinIntoString (" ");
    }

    struct OemText
    {
        const char* what;
        std::string bytes;
        const char* text;
    };

    class OemCodePage : public testing::TestWithParam<OemText>
    {};

    // A command's output that is not UTF-8 is read in the OEM code page, in which commands write
    // (unit-tests.sh runs Wine in the C locale, whose OEM code page is 437; German Windows has 850,
    // which agrees on these bytes).
    TEST_P (OemCodePage, DecodesWhatCommandsWrite)
    {
        ASSERT_TRUE (GetOEMCP() == 437 || GetOEMCP() == 850) << GetOEMCP();

        const auto& bytes = GetParam().bytes;
        EXPECT_EQ (SystemCommandRunner::decodeOutput (bytes.data(), bytes.size()), juce::String::fromUTF8 (GetParam().text));
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Outputs, OemCodePage, testing::Values (
        OemText { "accents, which 1252 reads as other characters", "Ger\x84t f\x81r (COM5)", "Ger\xc3\xa4t f\xc3\xbcr (COM5)" },
        OemText { "box drawing", "\xc9\xcd\xbb", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97" },
        OemText { "NUL byte", std::string ("a\x84\0b", 4), "a\xc3\xa4\xef\xbf\xbd" "b" },
        OemText { "strict UTF-8 stays UTF-8", "Ger\xc3\xa4t", "Ger\xc3\xa4t" }),
        rowNameFrom (&OemText::what));
    // clang-format on
}

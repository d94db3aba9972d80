// The Windows side of the platform layer, run under Wine by tests/windows/unit-tests.sh, which
// sets up the drives that the drive tests name.

#include "platform/DeviceCommandsRequest.h"
#include "platform/SystemCommandRunner.h"
#include "platform/SystemEnvironment.h"
#include "platform/native/WindowsHeaders.h"

#include "support/CollectedNotes.h"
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
        EXPECT_TRUE (mode.equalsIgnoreCase (folder + "\\cmd.exe /C " + folder + "\\mode.com COM5: Baud=1200 Parity=N Data=8 Stop=1")) << mode;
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
}

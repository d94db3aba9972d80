#include "platform/SystemCommandRunner.h"
#include "platform/windows/DeviceCommandsRequest.h"
#include "update/DevicePortLookup.h"
#include "update/InstrumentConstants.h"

#include "support/RowName.h"
#include "support/TemporaryFolder.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

namespace
{
    // The system's own command runner on a shell script.
    class ScriptCommand
    {
    public:
        explicit ScriptCommand (const juce::String& script)
        {
            EXPECT_TRUE (file.replaceWithText (script));
        }

        CommandResult run (int timeLimitMs = deviceCommands::timeLimitMs)
        {
            SystemCommandRunner runner;
            const auto result = runner.run ("sh " + file.getFullPathName(), CommandOutput::standardOutput, timeLimitMs);
            EXPECT_NE (result.ending, CommandResult::Ending::notStarted);
            return result;
        }

    private:
        TemporaryFolder folder;
        juce::File file { folder / "command.sh" };
    };

    // Whether the process of that ID has ended and not been reaped yet: a zombie.
    bool isZombie (const juce::String& pid)
    {
        const auto stat = juce::File ("/proc/" + pid.trim() + "/stat").loadFileAsString();
        return stat.fromLastOccurrenceOf (")", false, false).trim().startsWithChar ('Z');
    }

    bool hasEnded (const juce::String& pid)
    {
        return ! juce::File ("/proc/" + pid.trim()).exists() || isZombie (pid);
    }

    struct Command
    {
        const char* what;
        const char* script;
        juce::String output;
    };

    class OutputOfACommand : public testing::TestWithParam<Command>
    {};

    // All of standard output, none of standard error, back only once the command has ended, and
    // decoded without losing any of it: strict UTF-8 as UTF-8, anything else byte by byte in
    // Windows-1252 (the bytes an OEM or ANSI code page writes), where a NUL ends nothing.
    TEST_P (OutputOfACommand, IsAllOfStandardOutputOnceTheCommandHasEnded)
    {
        ScriptCommand command (GetParam().script);
        const auto result = command.run();

        EXPECT_TRUE (result.hasExited());
        EXPECT_EQ (result.output, GetParam().output);
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Commands, OutputOfACommand, testing::Values (
        Command { "written in two parts", "printf 'first '; sleep 0.1; printf last", "first last" },
        Command { "written at the very end", "sleep 0.1; printf listing", "listing" },
        Command { "standard error left out", "printf out; printf err >&2", "out" },
        Command { "nothing written", "exit 3", "" },
        Command { "longer than one read", "head -c 10000 /dev/zero | tr '\\0' x", juce::String::repeatedString ("x", 10000) },
        Command { "strict UTF-8", "printf 'Ger\\303\\244t (COM5)'", utf8 ("Ger\xc3\xa4t (COM5)") },
        Command { "UTF-8 byte order mark dropped", "printf '\\357\\273\\277COM5'", "COM5" },
        Command { "overlong NUL, code page 437's box corner", "printf 'a\\300\\200b'", utf8 ("a\xc3\x80\xe2\x82\xac" "b") },
        Command { "NUL byte", "printf 'a\\000b'", utf8 ("a\xef\xbf\xbd" "b") },
        Command { "UTF-8 of a surrogate", "printf '\\355\\240\\200x'", utf8 ("\xc3\xad\xc2\xa0\xe2\x82\xac" "x") },
        Command { "UTF-8 above U+10FFFF", "printf '\\367\\277\\277\\277'", utf8 ("\xc3\xb7\xc2\xbf\xc2\xbf\xc2\xbf") },
        Command { "byte the code page leaves undefined", "printf '\\201z'", utf8 ("\xc2\x81" "z") },
        Command { "truncated UTF-8 at the end", "printf 'ok\\303'", utf8 ("ok\xc3\x83") }),
        rowNameFrom (&Command::what));
    // clang-format on

    struct OddListing
    {
        const char* what;
        const char* script;
    };

    class ListingWithOddBytes : public testing::TestWithParam<OddListing>
    {};

    // Odd bytes anywhere in the device listing, even in another device's block before the
    // instrument's, leave the instrument's port to be found.
    TEST_P (ListingWithOddBytes, StillGivesTheInstrumentsPort)
    {
        const juce::String instrumentBlock = "printf 'Instance ID: USB\\\\VID_16D0&PID_13A1\\\\6&1\\r\\n"
                                             "Device Description: USB Serial Device (COM5)\\r\\n\\r\\n'\n";
        ScriptCommand command (juce::String (GetParam().script) + "\n" + instrumentBlock);

        const auto listing = command.run();
        ASSERT_TRUE (listing.hasExited());
        EXPECT_EQ (findDevicePort (listing.output, instrument::deviceId), "COM5");
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Listings, ListingWithOddBytes, testing::Values (
        OddListing { "overlong NUL in another device's name", "printf 'Device Description: \\300\\200 Reader\\r\\n\\r\\n'" },
        OddListing { "NUL byte in another device's name", "printf 'Device Description: x\\000y\\r\\n\\r\\n'" },
        OddListing { "code page 850 accents", "printf 'Beschreibung: Ger\\204t\\r\\n\\r\\n'" },
        OddListing { "code page 936 text", "printf '\\311\\350\\261\\270\\r\\n\\r\\n'" },
        OddListing { "UTF-8 byte order mark first", "printf '\\357\\273\\277Microsoft PnP Utility\\r\\n\\r\\n'" }),
        rowNameFrom (&OddListing::what));
    // clang-format on

    struct Ending
    {
        const char* what;
        const char* script;
        int exitCode;
        bool endsBeforeTheFirstLook;
    };

    class CommandEnding : public testing::TestWithParam<Ending>
    {};

    // The command's own exit code, however quickly it ends: one that has ended before its output
    // is first looked for, with that output still in the pipe, is where a second look at a reaped
    // child would report 0.
    TEST_P (CommandEnding, GivesTheCommandsOwnExitCode)
    {
        TemporaryFolder folder;
        const auto script = folder / "command.sh";
        const auto pidFile = folder / "pid";
        ASSERT_TRUE (script.replaceWithText ("echo $$ > '" + pidFile.getFullPathName() + "'\n" + GetParam().script, false, false, "\n"));

        juce::ChildProcess process;
        ASSERT_TRUE (process.start ("sh " + script.getFullPathName(), juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));

        if (GetParam().endsBeforeTheFirstLook)
        {
            for (int tries = 0; tries < 1000 && ! isZombie (pidFile.loadFileAsString()); ++tries)
                juce::Thread::sleep (5);

            ASSERT_TRUE (isZombie (pidFile.loadFileAsString())) << "the command did not end";
        }

        const auto bytes = SystemCommandRunner::readUntilEnded (process);
        const auto output = SystemCommandRunner::decodeOutput (bytes.getData(), bytes.getSize());

        EXPECT_TRUE (output.contains ("said")) << output;
        EXPECT_EQ ((int) process.getExitCode(), GetParam().exitCode);
    }

    // The same through the whole run, with standard error in the output.
    TEST_P (CommandEnding, IsWhatTheRunGives)
    {
        TemporaryFolder folder;
        const auto script = folder / "command.sh";
        ASSERT_TRUE (script.replaceWithText (GetParam().script, false, false, "\n"));

        const auto result = SystemCommandRunner().run ("sh " + script.getFullPathName(), CommandOutput::withErrors, deviceCommands::timeLimitMs);

        ASSERT_TRUE (result.hasExited());
        EXPECT_TRUE (result.output.contains ("said")) << result.output;
        EXPECT_EQ (result.exitCode, GetParam().exitCode);
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Endings, CommandEnding, testing::Values (
        Ending { "failing at once after writing", "echo said >&2; exit 1", 1, true },
        Ending { "failing at once with more than a pipe read", "head -c 9000 /dev/zero; echo said; exit 4", 4, true },
        Ending { "succeeding at once", "echo said; exit 0", 0, true },
        Ending { "failing after a while", "sleep 0.2; echo said; exit 3", 3, false },
        Ending { "failing a while after closing its output", "echo said; exec >&- 2>&-; sleep 0.2; exit 5", 5, false }),
        rowNameFrom (&Ending::what));
    // clang-format on

    // A command that does not end by its limit is ended and gives nothing, not even what it
    // wrote before.
    TEST (CommandTimeLimit, EndsACommandThatHangsAndGivesNoOutput)
    {
        TemporaryFolder folder;
        const auto pidFile = folder / "pid";
        ScriptCommand command ("echo $$ > '" + pidFile.getFullPathName() + "'; printf partial; exec sleep 60");
        const auto result = command.run (200);

        EXPECT_EQ (result.ending, CommandResult::Ending::endedAtTimeLimit);
        EXPECT_EQ (result.output, juce::String());
        EXPECT_TRUE (hasEnded (pidFile.loadFileAsString()));
    }
}

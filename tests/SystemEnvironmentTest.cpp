/*
 * Runs small shell scripts through the real system environment and compares what comes back with
 * the expected text. A command goes through startCommand first and readAllOutput second, on the
 * same ChildProcess, which must have ended when the reading returns.
 */
#include "update/SystemEnvironment.h"

#include "support/RowName.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    struct Command
    {
        const char* what;
        const char* script;
        juce::String output;
    };

    class CommandOutput : public testing::TestWithParam<Command> {};

    // The system's own command runner: all of standard output, none of standard error, and
    // back only once the command has ended.
    TEST_P (CommandOutput, IsAllOfStandardOutputOnceTheCommandHasEnded)
    {
        TemporaryFolder folder;
        // A script file keeps the script's own quotes, pipes and semicolons out of the command
        // line.
        const auto script = folder / "command.sh";
        ASSERT_TRUE (script.replaceWithText (GetParam().script));

        auto& environment = getSystemEnvironment();
        juce::ChildProcess process;

        ASSERT_TRUE (environment.startCommand (process, "sh " + script.getFullPathName()));
        // The pauses of 0.1 s catch a reader that stops at the first silence, and the 10000 bytes
        // one that stops after a single buffer.
        EXPECT_EQ (environment.readAllOutput (process), GetParam().output);
        EXPECT_FALSE (process.isRunning());
    }

    INSTANTIATE_TEST_SUITE_P (Commands, CommandOutput, testing::Values (
        Command { "written in two parts", "printf 'first '; sleep 0.1; printf last", "first last" },
        Command { "written at the very end", "sleep 0.1; printf listing", "listing" },
        Command { "standard error left out", "printf out; printf err >&2", "out" },
        Command { "nothing written", "exit 3", "" },
        Command { "longer than one read", "head -c 10000 /dev/zero | tr '\\0' x", juce::String::repeatedString ("x", 10000) }),
        rowNameFrom (&Command::what));
}

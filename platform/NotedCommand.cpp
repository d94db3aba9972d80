/*
 * Runs a command through the given runner and puts its ending into the step log; what it wrote is
 * noted by a separate call on the result.
 */
#include "NotedCommand.h"

CommandResult runNotedCommand (CommandRunner& runner, const juce::String& commandLine, CommandOutput output, int timeLimitMs,
                               StepLog& log)
{
    const auto result = runner.run (commandLine, output, timeLimitMs);
    const auto took = juce::String (result.tookMs) + " ms";

    switch (result.ending)
    {
        case CommandResult::Ending::notStarted:
            log.note (commandLine + ": could not be started");
            break;
        case CommandResult::Ending::endedAtTimeLimit:
            log.note (commandLine + ": still running at the time limit, ended after " + took);
            break;
        case CommandResult::Ending::exited:
            log.note (commandLine + ": exit code " + juce::String (result.exitCode) + " after " + took);
            break;
    }

    return result;
}

void noteWhatItSaid (const juce::String& who, const CommandResult& result, StepLog& log)
{
    // Only an exited command carries output; without this check, one ended at its limit would be
    // noted as having said nothing.
    if (! result.hasExited())
        return;

    const auto said = result.output.trim();
    // Output starts on its own line below "said:", while blank output is noted as "said: nothing".
    log.note (who + " said: " + (said.isEmpty() ? juce::String ("nothing") : "\n" + said));
}

#pragma once

#include "CommandRunner.h"
#include "StepLog.h"

// Runs a command and notes in the record how it ended: its exit code and how long it took, or
// that it could not be started or was ended at its time limit.
CommandResult runNotedCommand (CommandRunner& runner, const juce::String& commandLine, CommandOutput output, int timeLimitMs,
                               StepLog& log);

// Notes what a command that exited wrote, as "<who> said: ...".
void noteWhatItSaid (const juce::String& who, const CommandResult& result, StepLog& log);

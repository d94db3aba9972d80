#pragma once

#include "CommandRunner.h"

// Runs commands as child processes of this program.
class SystemCommandRunner final : public CommandRunner
{
public:
    CommandResult run (const juce::String& commandLine, CommandOutput output, int timeLimitMs) override;

    // The command line as it is started: on Windows, with its programs named by their paths in the
    // system folder.
    static juce::String systemCommandLine (const juce::String& commandLine);

    // All that a started child writes, once it has ended, with its exit code kept.
    static juce::MemoryBlock readUntilEnded (juce::ChildProcess& process);

    // A command's output as text: on Windows, what is not UTF-8 in the console's OEM code page,
    // in which commands write.
    static juce::String decodeOutput (const void* data, size_t size);
};

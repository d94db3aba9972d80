#pragma once

#include "CommandRunner.h"

// Runs commands as child processes of this program.
class SystemCommandRunner final : public CommandRunner
{
public:
    bool start (juce::ChildProcess& process, const juce::String& commandLine) override;
    bool startWithErrors (juce::ChildProcess& process, const juce::String& commandLine) override;
    std::optional<juce::String> readAllOutput (juce::ChildProcess& process, int timeLimitMs) override;
    int getExitCode (juce::ChildProcess& process) override;

    // The command line as it is started: on Windows, with its programs named by their paths in the
    // system folder.
    static juce::String systemCommandLine (const juce::String& commandLine);

    // A command's output as text: on Windows, what is not UTF-8 in the console's OEM code page,
    // in which commands write.
    static juce::String decodeOutput (const void* data, size_t size);
};

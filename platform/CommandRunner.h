#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Runs the commands by which a system is asked about and for the instrument.
class CommandRunner
{
public:
    virtual ~CommandRunner() = default;

    // Starts the command line on the given process with only its standard output captured.
    virtual bool start (juce::ChildProcess& process, const juce::String& commandLine) = 0;

    // As start, with what the command writes to standard error in the same output: for a
    // command that gives its answers there.
    virtual bool startWithErrors (juce::ChildProcess& process, const juce::String& commandLine) = 0;

    // All of the started command's output, once it has ended. A command still running after the
    // time limit is ended, with what it started, and gives nothing.
    virtual std::optional<juce::String> readAllOutput (juce::ChildProcess& process, int timeLimitMs) = 0;

    // The exit code of a command that has ended.
    virtual int getExitCode (juce::ChildProcess& process) = 0;
};

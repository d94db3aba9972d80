#pragma once

#include <juce_core/juce_core.h>

// Which of a command's outputs the caller reads.
enum class CommandOutput
{
    standardOutput,
    // Standard error in the same output: for a command that gives its answers there.
    withErrors
};

// How a command went: how it ended, its exit code and output once it has ended by itself, and
// how long it ran.
struct CommandResult
{
    enum class Ending
    {
        notStarted,
        exited,
        // Still running at the time limit, and ended with what it started.
        endedAtTimeLimit
    };

    static CommandResult notStarted() { return {}; }
    static CommandResult exited (int exitCode, juce::String output, juce::int64 tookMs) { return { Ending::exited, exitCode, std::move (output), tookMs }; }
    static CommandResult endedAtTimeLimit (juce::int64 tookMs) { return { Ending::endedAtTimeLimit, 0, {}, tookMs }; }

    bool hasExited() const noexcept { return ending == Ending::exited; }

    Ending ending = Ending::notStarted;
    int exitCode = 0;
    juce::String output; // all of it, once the command has exited by itself; else nothing
    juce::int64 tookMs = 0;
};

// Runs the commands by which a system is asked about and for the instrument.
class CommandRunner
{
public:
    virtual ~CommandRunner() = default;

    // Runs the command line until it ends, or until the time limit, when it is ended with what it
    // started.
    virtual CommandResult run (const juce::String& commandLine, CommandOutput output, int timeLimitMs) = 0;
};

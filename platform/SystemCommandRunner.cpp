#include "SystemCommandRunner.h"

#include "CommandDeadline.h"

bool SystemCommandRunner::start (juce::ChildProcess& process, const juce::String& commandLine)
{
    return process.start (systemCommandLine (commandLine), juce::ChildProcess::wantStdOut);
}

bool SystemCommandRunner::startWithErrors (juce::ChildProcess& process, const juce::String& commandLine)
{
    return process.start (systemCommandLine (commandLine), juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
}

// Not ChildProcess::readAllProcessOutput: on Windows it can lose the end of the output.
// It stops when it finds the pipe empty and then the child gone, and a child that writes
// its last output and ends between those two looks has its output dropped; pnputil, which
// prints its listing at the end, then seems to list no instrument. Here whether the child
// may still write is noted before each read: a read that begins after the end finds all
// the output in the pipe.
// Once the child is known to have ended, by either look, it is not asked again: on POSIX,
// isRunning after the child has been reaped finds no child and stores exit code 0 over the one
// it had kept, so a command that failed would seem to have succeeded.
std::optional<juce::String> SystemCommandRunner::readAllOutput (juce::ChildProcess& process, int timeLimitMs)
{
    const CommandDeadline deadline (process, timeLimitMs);
    juce::MemoryOutputStream output;
    char buffer[4096];
    bool ended = false;

    for (;;)
    {
        ended = ended || ! process.isRunning();
        const bool mayWriteMore = ! ended;
        const int count = process.readProcessOutput (buffer, (int) sizeof (buffer));

        if (count > 0)
            output.write (buffer, (size_t) count);
        else if (! mayWriteMore)
            break;
        else if (process.waitForProcessToFinish (10))
            ended = true;
    }

    if (deadline.hasPassed())
        return std::nullopt;

    return decodeOutput (output.getData(), output.getDataSize());
}

int SystemCommandRunner::getExitCode (juce::ChildProcess& process)
{
    return (int) process.getExitCode();
}

#include "SystemCommandRunner.h"

#include "CommandDeadline.h"

// Not ChildProcess::readAllProcessOutput: on Windows it can lose the end of the output.
// It stops when it finds the pipe empty and then the child gone, and a child that writes
// its last output and ends between those two looks has its output dropped; pnputil, which
// prints its listing at the end, then seems to list no instrument. Here whether the child
// may still write is noted before each read: a read that begins after the end finds all
// the output in the pipe.
// Once the child is known to have ended, by either look, it is not asked again: on POSIX,
// isRunning after the child has been reaped finds no child and stores exit code 0 over the one
// it had kept, so a command that failed would seem to have succeeded.
juce::MemoryBlock SystemCommandRunner::readUntilEnded (juce::ChildProcess& process)
{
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

    return output.getMemoryBlock();
}

CommandResult SystemCommandRunner::run (const juce::String& commandLine, CommandOutput output, int timeLimitMs)
{
    const auto startedAt = juce::Time::getMillisecondCounterHiRes();
    const auto took = [startedAt] { return (juce::int64) (juce::Time::getMillisecondCounterHiRes() - startedAt); };
    const auto streams = output == CommandOutput::withErrors ? juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr
                                                             : juce::ChildProcess::wantStdOut;
    juce::ChildProcess process;

    if (! process.start (systemCommandLine (commandLine), streams))
        return CommandResult::notStarted();

    juce::MemoryBlock bytes;
    {
        const CommandDeadline deadline (process, timeLimitMs);
        bytes = readUntilEnded (process);

        if (deadline.hasPassed())
            return CommandResult::endedAtTimeLimit (took());
    }

    return CommandResult::exited ((int) process.getExitCode(), decodeOutput (bytes.getData(), bytes.getSize()), took());
}

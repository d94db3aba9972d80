/*
 * A watcher thread waits for the destructor's signal or the time limit, and on the limit ends the
 * command's process tree.
 */
#include "CommandDeadline.h"

CommandDeadline::CommandDeadline (juce::ChildProcess& command, int timeLimitMs)
    : processTree (command)
{
    watcher = std::thread ([this, timeLimitMs] { watch (timeLimitMs); });
}

CommandDeadline::~CommandDeadline()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        done = true;
    }

    disarmed.notify_one();
    watcher.join();
}

void CommandDeadline::watch (int timeLimitMs)
{
    std::unique_lock<std::mutex> guard (lock);

    if (disarmed.wait_for (guard, std::chrono::milliseconds (timeLimitMs), [this] { return done; }))
        return;

    // Set first, so a reader released by the command's end already sees it.
    passed = true;
    processTree.end();
}

#pragma once

#include "ProcessTree.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Ends a command that is still running when its time limit is up, together with the processes
// it started, so that a wedged device driver cannot hold the update for ever. JUCE's reader of
// a child's output returns only once the child writes or ends, so the limit is kept by a
// watcher beside the reading thread; the watcher does nothing else and is gone with this object.
class CommandDeadline
{
public:
    CommandDeadline (juce::ChildProcess& command, int timeLimitMs);
    ~CommandDeadline();

    // True once the limit was reached and the command ended by force.
    bool hasPassed() const noexcept { return passed; }

private:
    void watch (int timeLimitMs);

    ProcessTree processTree;
    std::mutex lock;
    std::condition_variable disarmed;
    bool done = false;
    std::atomic<bool> passed { false };

    std::thread watcher;

    JUCE_DECLARE_NON_COPYABLE (CommandDeadline)
};

#pragma once

#include <chrono>
#include <functional>
#include <vector>

// Actions due after a delay, run from the instrument's one loop.
class Timers
{
public:
    void after (int ms, std::function<void()> action);

    // How long the loop may wait for events: until the next action is due, at most `longest`
    // milliseconds (-1: no limit).
    int timeout (int longest) const;

    void runDue();

private:
    using Clock = std::chrono::steady_clock;
    struct Timer
    {
        Clock::time_point due;
        std::function<void()> action;
    };

    std::vector<Timer> timers;
};

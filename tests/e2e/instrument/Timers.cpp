/*
 * Keeps one-shot actions in the order they were added; a loop waits no longer than timeout says,
 * then calls runDue to run what has come due.
 */
#include "Timers.h"

#include <algorithm>

void Timers::after (int ms, std::function<void()> action)
{
    timers.push_back ({ Clock::now() + std::chrono::milliseconds (ms), std::move (action) });
}

int Timers::timeout (int longest) const
{
    auto timeout = longest;
    const auto now = Clock::now();

    for (const auto& timer : timers)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (timer.due - now).count();
        // An overdue timer gives 0, since a negative wait would read as no limit.
        const int wait = static_cast<int> (std::max<long long> (0, left));
        // With no limit (-1), std::min would keep the -1, so the first timer replaces it: waits of
        // 40 and 15 ms give 15.
        timeout = timeout < 0 ? wait : std::min (timeout, wait);
    }

    return timeout;
}

void Timers::runDue()
{
    // Actions may add timers of their own, so the due ones leave the list before any runs.
    const auto now = Clock::now();
    std::vector<Timer> ready;

    for (auto it = timers.begin(); it != timers.end();)
    {
        if (it->due <= now)
        {
            ready.push_back (std::move (*it));
            it = timers.erase (it);
        }
        else
        {
            ++it;
        }
    }

    for (auto& timer : ready)
        timer.action();
}

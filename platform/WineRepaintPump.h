#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Under Wine, JUCE's Windows windows paint once and then never again: JUCE sends repaints
// from a thread that waits for the display's vertical blank, which Wine does not signal.
// This timer hands the pending repaints to every window itself. It is made only when the
// program finds itself under Wine; on Windows and Linux the program runs no timer.
class WineRepaintPump : private juce::Timer
{
public:
    // Whether the program runs under Wine: false on Windows itself and on every other system.
    static bool isRunningUnderWine();

    WineRepaintPump();
    ~WineRepaintPump() override;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (WineRepaintPump)
};

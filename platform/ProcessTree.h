#pragma once

#include <juce_core/juce_core.h>

// A running command together with the processes it started, so that all of them can be ended.
// Made right after the command has started.
class ProcessTree
{
public:
    explicit ProcessTree (juce::ChildProcess& command);
    ~ProcessTree();

    // Ends the command and what it started; safe to call from another thread than the reader's.
    void end();

private:
    juce::ChildProcess& command;

    // What each system keeps of the command beyond JUCE's process object.
    struct Native;
    std::unique_ptr<Native> native;

    JUCE_DECLARE_NON_COPYABLE (ProcessTree)
};

#pragma once

#include "PortLookup.h"
#include "StepLog.h"

// One way of asking the instrument to restart into its UF2 bootloader: each system reaches the
// instrument's serial port its own way, and the update runs the same two steps on any of them.
// Each step notes in the log what the system answered, in the system's own words.
class BootModeRequest
{
public:
    virtual ~BootModeRequest() = default;

    virtual PortLookup findPort (StepLog& log) = 0;

    // Opens the port at the instrument's boot request speed, which makes it restart into its
    // bootloader; the port is empty when it could not be looked for. False when that could not
    // be done.
    virtual bool askForBootloader (const juce::String& port, StepLog& log) = 0;
};

#pragma once

#include "StepLog.h"

// What looking for the instrument's port came to.
struct PortLookup
{
    enum class Outcome
    {
        found,       // the instrument's port, in port
        notListed,   // the instrument is not connected
        couldNotLook // the system could not be asked: the request goes ahead without a port
    };

    Outcome outcome;
    juce::String port;

    // Where the system saw the instrument's USB device: its USB port path, on which its boot ROM
    // shows up again; empty where the system cannot tell.
    juce::String usbPortPath;

    static PortLookup found (const juce::String& name, const juce::String& usbPortPath = {})
    {
        return { Outcome::found, name, usbPortPath };
    }
    static PortLookup notListed() { return { Outcome::notListed, {}, {} }; }
    static PortLookup couldNotLook() { return { Outcome::couldNotLook, {}, {} }; }
};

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

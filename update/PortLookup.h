#pragma once

#include <juce_core/juce_core.h>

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

#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// One way of asking the instrument to restart into its UF2 bootloader: each system reaches the
// instrument's serial port its own way, and the update runs the same two steps on any of them.
class BootModeRequest
{
public:
    virtual ~BootModeRequest() = default;

    // The instrument's port, or nothing when the instrument is not connected. An empty name means
    // that the port could not be looked for: the request then goes ahead without one, at once.
    virtual std::optional<juce::String> findPort() = 0;

    // Opens the port at 1200 baud, which makes the instrument restart into its bootloader. False
    // when that could not be done.
    virtual bool askForBootloader (const juce::String& port) = 0;
};

#pragma once

#include "CallTrace.h"
#include "ScriptedInstrument.h"

#include "update/BootModeRequest.h"

// The serial port way into the bootloader, as systems other than Windows take it: the
// instrument's port found and opened directly.
class ScriptedSerialPort final : public BootModeRequest
{
public:
    struct Script
    {
        juce::String port = "/dev/ttyACM0"; // empty: none is found
        juce::String usbPortPath;           // where the system saw the instrument's USB device, if it tells
        bool opens = true;
    };

    ScriptedSerialPort (CallTrace& traceToUse, ScriptedInstrument& instrumentToUse);

    Script script;

    PortLookup findPort (StepLog& log) override;
    bool askForBootloader (const juce::String& port, StepLog& log) override;

private:
    CallTrace& trace;
    ScriptedInstrument& instrument;
};

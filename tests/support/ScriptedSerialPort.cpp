/*
 * Plays finding and opening a port, tracing each call before its outcome is decided and passing
 * the boot request on to the shared instrument.
 */
#include "ScriptedSerialPort.h"

ScriptedSerialPort::ScriptedSerialPort (CallTrace& traceToUse, ScriptedInstrument& instrumentToUse)
    : trace (traceToUse),
      instrument (instrumentToUse)
{
}

PortLookup ScriptedSerialPort::findPort (StepLog& log)
{
    trace.calls.add ("find port");
    log.note ("scripted port: " + (script.port.isEmpty() ? juce::String ("none") : script.port));

    // A scripted port is still noted above when the bootloader hides it here.
    if (script.port.isEmpty() || instrument.isInBootloader())
        return PortLookup::notListed();

    return PortLookup::found (script.port, script.usbPortPath);
}

bool ScriptedSerialPort::askForBootloader (const juce::String& port, StepLog& log)
{
    trace.calls.add ("open " + port);
    log.note (script.opens ? "opened " + port : "cannot open " + port + ": Device or resource busy");

    // A failed open leaves the instrument unasked, so its lookup count does not start.
    if (script.opens)
        instrument.askForBootloader();

    return script.opens;
}

/*
 * Searches sysfs anew for the instrument's tty at each findPort, and notes the outcome of both
 * steps in the log. askForBootloader needs a device path such as findPort gives.
 */
#include "SerialPortRequest.h"

#include "InstrumentConstants.h"
#include "SerialPort.h"

SerialPortRequest::SerialPortRequest (juce::File sysfsRootToUse) : sysfsRoot (std::move (sysfsRootToUse)) {}

PortLookup SerialPortRequest::findPort (StepLog& log)
{
    const auto tty = findInstrumentTty (sysfsRoot);
    log.note ("sysfs: " + (tty.devicePath.isEmpty() ? juce::String ("no tty") : tty.devicePath) + " with USB IDs "
              + instrument::usbVendorId + ":" + instrument::usbProductId);
    return tty.devicePath.isEmpty() ? PortLookup::notListed() : PortLookup::found (tty.devicePath, tty.usbPortPath);
}

bool SerialPortRequest::askForBootloader (const juce::String& port, StepLog& log)
{
    const auto opened = touchPortAtBootRequestSpeed (port);
    log.note (opened.wasOk() ? "opened " + port + " at " + juce::String (instrument::bootRequestBaudRate) + " baud"
                             : opened.getErrorMessage());
    // True means that the port was opened and set, not that the instrument has restarted.
    return opened.wasOk();
}

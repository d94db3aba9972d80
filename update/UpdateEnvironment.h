#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Everything the update sequence needs from the world outside the screen. The system's own
// implementation is the default; tests put a scripted instrument with a virtual clock here.
class UpdateEnvironment
{
public:
    virtual ~UpdateEnvironment() = default;

    // The roots to scan for the boot drive, ascending by name ignoring case.
    virtual juce::Array<juce::File> getDriveRoots() = 0;

    // Whether a drive root found earlier is still there; polled while the instrument takes the image.
    virtual bool driveExists (const juce::File& root) = 0;

    // Blocks the calling thread.
    virtual void pause (int milliseconds) = 0;

    // One synchronous notice without icon and with a single OK button.
    virtual void showNotice (const juce::String& title, const juce::String& message) = 0;

    // The compiled-in resource of that name and its byte count; a count of 0 when there is none.
    virtual const char* getNamedResource (const char* resourceName, int& sizeOut) = 0;

    // Asks the application to quit once the update has returned to the message loop.
    virtual void requestQuit() = 0;

    // Windows reaches the instrument through its device listing and mode commands; other
    // systems find the serial port and open it at 1200 baud themselves.
    enum class BootRequest
    {
        deviceCommands,
        serialPort
    };
    virtual BootRequest getBootRequest() const = 0;

    // With BootRequest::deviceCommands: starts the command line on the given process with only
    // its standard output captured, and reads all of that output, waiting for the end. A command
    // still running after the time limit is ended, with what it started, and gives nothing.
    virtual bool startCommand (juce::ChildProcess& process, const juce::String& commandLine) = 0;
    virtual std::optional<juce::String> readAllOutput (juce::ChildProcess& process, int timeLimitMs) = 0;

    // With BootRequest::serialPort: the instrument's serial port (empty when it is not
    // connected), and opening it at 1200 baud, 8 data bits, no parity, one stop bit.
    virtual juce::String findInstrumentPort() = 0;
    virtual bool openPortAt1200Baud (const juce::String& port) = 0;
};

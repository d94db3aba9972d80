#pragma once

#include "BootModeRequest.h"

#include <juce_core/juce_core.h>

// Everything the update sequence needs from the world outside the screen. The application gives
// the system's own; tests put a scripted instrument with a virtual clock here.
class UpdateEnvironment
{
public:
    virtual ~UpdateEnvironment() = default;

    // The roots to scan for the boot drive, ascending by name ignoring case.
    virtual juce::Array<juce::File> getDriveRoots() = 0;

    // Whether a drive root found earlier is still there; polled while the instrument takes the image.
    virtual bool driveExists (const juce::File& root) = 0;

    // The way this system asks the instrument into its bootloader.
    virtual BootModeRequest& getBootModeRequest() = 0;

    // Blocks the calling thread.
    virtual void pause (int milliseconds) = 0;

    // One synchronous notice without icon and with a single OK button.
    virtual void showNotice (const juce::String& title, const juce::String& message) = 0;

    // The compiled-in resource of that name and its byte count; a count of 0 when there is none.
    virtual const char* getNamedResource (const char* resourceName, int& sizeOut) = 0;

    // Asks the application to quit once the update has returned to the message loop.
    virtual void requestQuit() = 0;
};

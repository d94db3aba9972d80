#pragma once

#include "BootModeRequest.h"
#include "DriveRoot.h"
#include "FirmwareImage.h"

#include <juce_core/juce_core.h>

// The update's environment: everything of the computer that the update uses. The application
// gives the system's own; tests give a scripted one with a virtual clock.
class UpdateEnvironment
{
public:
    virtual ~UpdateEnvironment() = default;

    // Where the system leaves a new drive unmounted, has the RP2040 boot ROM's drive mounted: the
    // one at the given USB port path, or any when that is empty. What the system answered goes
    // into the log. Nothing to do where the system mounts every drive itself.
    virtual void mountBootRomDrives (const juce::String& bootRomUsbPortPath, StepLog& log) = 0;

    // The roots to scan for the boot drive, ascending by name ignoring case. What the system
    // could not tell goes into the log.
    virtual juce::Array<DriveRoot> getDriveRoots (StepLog& log) = 0;

    // Whether a drive root found earlier is still there; polled while the instrument takes the image.
    virtual bool driveExists (const juce::File& root) = 0;

    // The way this system asks the instrument into its bootloader.
    virtual BootModeRequest& getBootModeRequest() = 0;

    // Blocks the calling thread.
    virtual void pause (int milliseconds) = 0;

    // The image to write onto the boot drive; empty when the program carries none.
    virtual FirmwareImage getFirmwareImage() = 0;

    // Milliseconds on a clock that only goes forward, for the times in the update's record.
    virtual juce::int64 getMillisecondCounter() = 0;

    // Where each update's record is kept for the maker's support. A record that cannot be
    // written there changes nothing in the update.
    virtual juce::File getUpdateRecordFile() = 0;

    // What the record states first: the program with its version, the image it carries, and the
    // system with its version.
    struct Setting
    {
        juce::String program, firmwareImage, system;
    };
    virtual Setting describeSetting() = 0;
};

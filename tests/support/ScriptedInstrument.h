#pragma once

#include <juce_core/juce_core.h>

// The instrument that the fakes of the update's seams share: asked for its bootloader through
// either way, it shows its boot drive at a given lookup of the drives, and takes the image and
// restarts at a given look at its drive. The drive is a folder among the environment's drives.
class ScriptedInstrument
{
public:
    struct Script
    {
        bool inBootloaderAtStart = false;
        bool answersBootRequest = true;
        int driveShowsAtLookup = 1; // counted from the boot request; 0: never
        int driveGoneAtLook = 2;    // counted from the write; 0: never
        juce::String fileAlreadyOnDrive;
        bool targetIsAFolder = false; // the drive refuses the write
    };

    ScriptedInstrument (const juce::File& bootDriveRoot, const juce::File& takenImageFile);

    // What the instrument does from the next run on; its drive stays as the last run left it.
    void rescript (Script nextScript);

    // Its serial port opened at the boot request speed.
    void askForBootloader();

    // Its boot drive shows, and its normal mode's port is gone.
    bool isInBootloader() const { return inBootloader; }

    // Called at each lookup of the drives; true when its boot drive has just shown.
    bool showsDriveAtThisLookup();

    // Called at each look at a drive after the write.
    void driveLookedAt();

    const juce::File& getBootDrive() const { return bootDrive; }
    juce::MemoryBlock bytesWrittenToDrive() const;

private:
    Script script;
    const juce::File bootDrive, takenImage;
    bool bootRequested = false;
    bool inBootloader = false;
    int lookupsSinceRequest = 0;
    int looksSinceWrite = 0;

    void mountBootDrive();
    void takeImageAndRestart();
};

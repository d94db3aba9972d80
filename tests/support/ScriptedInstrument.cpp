/*
 * Plays the instrument with a folder as its boot drive, moved on by counted calls instead of time.
 * A boot request lets lookups count, and the chosen lookup creates the drive. The chosen look then
 * moves the image out and removes the folder.
 */
#include "ScriptedInstrument.h"

#include "BootDriveInfo.h"

ScriptedInstrument::ScriptedInstrument (const juce::File& bootDriveRoot, const juce::File& takenImageFile)
    : bootDrive (bootDriveRoot),
      takenImage (takenImageFile)
{
}

void ScriptedInstrument::rescript (Script nextScript)
{
    script = std::move (nextScript);
    bootRequested = false;
    lookupsSinceRequest = 0;
    looksSinceWrite = 0;

    if (script.inBootloaderAtStart)
        mountBootDrive();
}

void ScriptedInstrument::askForBootloader()
{
    if (script.answersBootRequest)
        bootRequested = true;
}

bool ScriptedInstrument::showsDriveAtThisLookup()
{
    // Lookups before the request are not counted, and the equality lets the drive show once per
    // request count: with 2, the first lookup gives false, the second true, the third false.
    if (! bootRequested || ++lookupsSinceRequest != script.driveShowsAtLookup)
        return false;

    mountBootDrive();
    return true;
}

void ScriptedInstrument::driveLookedAt()
{
    if (++looksSinceWrite == script.driveGoneAtLook)
        takeImageAndRestart();
}

void ScriptedInstrument::mountBootDrive()
{
    inBootloader = true;
    bootDrive.createDirectory();
    writeBootDriveInfo (bootDrive);

    if (script.fileAlreadyOnDrive.isNotEmpty())
        bootDrive.getChildFile ("VorlanRX47.uf2").replaceWithText (script.fileAlreadyOnDrive);

    // A folder under the image's name keeps a file from being written there.
    if (script.targetIsAFolder)
        bootDrive.getChildFile ("VorlanRX47.uf2").createDirectory();
}

void ScriptedInstrument::takeImageAndRestart()
{
    // The image has to leave first, since deleting the drive's folder would take it along.
    bootDrive.getChildFile ("VorlanRX47.uf2").moveFileTo (takenImage);
    bootDrive.deleteRecursively();
    inBootloader = false;
}

juce::MemoryBlock ScriptedInstrument::bytesWrittenToDrive() const
{
    juce::MemoryBlock bytes;
    const auto onDrive = bootDrive.getChildFile ("VorlanRX47.uf2");
    (takenImage.existsAsFile() ? takenImage : onDrive).loadFileAsData (bytes);
    return bytes;
}

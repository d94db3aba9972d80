/*
 * Plays the computer around the update: its drives are folders in one test folder, its time is the
 * shared virtual clock, and the rest comes from the script and the embedded data. rescript() comes
 * first, since it sets the way into the bootloader and creates the drives of the other boards that
 * show from the start. After that, each drive lookup asks the instrument whether its drive shows
 * now, and boards scripted to show with it get their folders in the same lookup.
 */
#include "ScriptedEnvironment.h"

#include "BootDriveInfo.h"

#include "EmbeddedData.h"
#include "FirmwareDigest.h"

#include <stdexcept>

ScriptedEnvironment::ScriptedEnvironment (const juce::File& drivesFolder, CallTrace& traceToUse, VirtualClock& clockToUse,
                                          ScriptedInstrument& instrumentToUse)
    : folder (drivesFolder),
      otherDrive (drivesFolder.getChildFile ("C")),
      trace (traceToUse),
      clock (clockToUse),
      instrument (instrumentToUse)
{
    otherDrive.createDirectory();
}

void ScriptedEnvironment::rescript (Script nextScript, BootModeRequest& wayToUse)
{
    script = std::move (nextScript);
    // Kept as a pointer, so the way must outlive every update run on this script.
    way = &wayToUse;
    showOtherBoards (false);
}

void ScriptedEnvironment::showOtherBoards (bool withTheInstruments)
{
    for (const auto& board : script.otherBoards)
    {
        // Each call creates one group only: rescript() the boards there from the start,
        // getDriveRoots() those that come with the instrument's drive.
        if (board.showsWithTheInstruments != withTheInstruments)
            continue;

        const auto root = folder.getChildFile (board.letter);
        root.createDirectory();
        writeBootDriveInfo (root);
    }
}

juce::StringArray ScriptedEnvironment::filesOnOtherBoards() const
{
    // A board that shows has at least its own information file, as in "D/INFO_UF2.TXT", so
    // anything beyond that was written later. Subfolders are named but not entered.
    juce::StringArray files;

    for (const auto& board : script.otherBoards)
        for (const auto& file : folder.getChildFile (board.letter).findChildFiles (juce::File::findFilesAndDirectories, false))
            files.add (board.letter + "/" + file.getFileName());

    return files;
}

// Every drive of the scripted computer is mounted by itself.
void ScriptedEnvironment::mountBootRomDrives (const juce::String&, StepLog&) {}

juce::Array<DriveRoot> ScriptedEnvironment::getDriveRoots (StepLog&)
{
    trace.calls.add ("lookup");

    // Asked before the roots are gathered, so that the other boards' folders exist by the time the
    // caller gets the list.
    if (instrument.showsDriveAtThisLookup())
        showOtherBoards (true);

    juce::Array<DriveRoot> roots;
    roots.add ({ otherDrive, {} });
    // Listed whether or not its folder exists yet, as are the other boards' below; driveExists()
    // tells which are there.
    roots.add ({ instrument.getBootDrive(), script.bootDriveUsbPortPath });

    for (const auto& board : script.otherBoards)
        roots.add ({ folder.getChildFile (board.letter), board.usbPortPath });

    // Ordered by name whatever the script's order: boards scripted as E, then D, come out as D,
    // then E, both after C.
    std::sort (roots.begin(), roots.end(), [] (const DriveRoot& a, const DriveRoot& b) {
        return a.root.getFileName().compareIgnoreCase (b.root.getFileName()) < 0;
    });

    return roots;
}

bool ScriptedEnvironment::driveExists (const juce::File& root)
{
    trace.calls.add ("look");
    // The instrument hears of the look before the folder is checked, so whatever it changes on a
    // look already counts in this answer.
    instrument.driveLookedAt();
    return root.exists();
}

BootModeRequest& ScriptedEnvironment::getBootModeRequest()
{
    if (way == nullptr)
        throw std::logic_error ("the environment was asked for its way into the bootloader before it was scripted");

    return *way;
}

void ScriptedEnvironment::pause (int milliseconds)
{
    trace.calls.add ("pause " + juce::String (milliseconds));
    clock.elapsedMs += milliseconds;
}

FirmwareImage ScriptedEnvironment::getFirmwareImage()
{
    trace.calls.add ("resource VorlanRX47_uf2");

    if (script.hasImage)
        return { EmbeddedData::VorlanRX47_uf2, (size_t) EmbeddedData::VorlanRX47_uf2Size };

    return {};
}

juce::int64 ScriptedEnvironment::getMillisecondCounter()
{
    return clock.elapsedMs;
}

juce::File ScriptedEnvironment::getUpdateRecordFile()
{
    return updateRecord();
}

juce::File ScriptedEnvironment::updateRecord() const
{
    return folder.getChildFile (script.recordFile);
}

UpdateEnvironment::Setting ScriptedEnvironment::describeSetting()
{
    return { "VorlanRX47Updater under test",
             juce::String (EmbeddedData::VorlanRX47_uf2Size) + " bytes, SHA-256 " + EmbeddedData::VorlanRX47_uf2Sha256,
             "scripted machine" };
}

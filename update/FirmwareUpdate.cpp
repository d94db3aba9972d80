#include "FirmwareUpdate.h"

#include "BootDriveLookup.h"
#include "InstrumentInterface.h"

namespace
{
    const juce::String noBootModeMessage = "Unable to set the device in BOOT mode.\n\n"
                                           "Please disconnect the device, reconnect it then retry.";

    const juce::String checkConnectionsMessage = "There was an error trying to update your device!\n\n"
                                                 "Please check connections and retry.";

    juce::String connectInstrumentMessage()
    {
        return juce::String ("Make sure a ") + instrument::instrumentName + " is connected to your computer.";
    }

    UpdateOutcome failure (const juce::String& title, const juce::String& message)
    {
        return { title, message, std::nullopt, true, false };
    }

    juce::String namesOf (const juce::Array<juce::File>& roots)
    {
        juce::StringArray names;

        for (const auto& root : roots)
            names.add (root.getFullPathName());

        return names.isEmpty() ? "none" : names.joinIntoString (", ");
    }
}

FirmwareUpdate::FirmwareUpdate (UpdateEnvironment& environmentToUse)
    : environment (environmentToUse),
      startedAt (environment.getMillisecondCounter()),
      record ("Update started " + juce::Time::getCurrentTime().toISO8601 (true))
{
}

UpdateOutcome FirmwareUpdate::run()
{
    const auto setting = environment.describeSetting();
    record.addFact ("Program", setting.program);
    record.addFact ("Firmware image", setting.firmwareImage);
    record.addFact ("System", setting.system);

    const auto outcome = runSteps();
    keepRecordOf (outcome);
    return outcome;
}

UpdateOutcome FirmwareUpdate::runSteps()
{
    auto bootDrive = lookForBootDrive();

    if (! isExistingDirectory (bootDrive.root))
    {
        if (auto refused = requestBootMode())
            return *refused;

        if (onWaitingForDrive != nullptr)
            onWaitingForDrive();

        const auto driveShowed = lookUntil ([&] {
            bootDrive = lookForBootDrive();
            return isExistingDirectory (bootDrive.root);
        });

        if (! driveShowed.has_value())
            return failure ("ERROR (4)", checkConnectionsMessage);
    }

    if (! writeImage (bootDrive.root))
        return failure ("ERROR (5)", checkConnectionsMessage);

    // The instrument restarts once it has taken the image, and its drive goes away.
    const auto looksBeforeGone = lookUntil ([&] {
        const bool gone = ! environment.driveExists (bootDrive.root);
        note ("the boot drive " + juce::String (gone ? "has gone" : "is still there"));
        return gone;
    });

    if (! looksBeforeGone.has_value())
        return failure ("ERROR (6)", checkConnectionsMessage);

    // The drive had gone before the first look: the image cannot have been taken.
    if (*looksBeforeGone == 0)
        return { "ERROR (5)", connectInstrumentMessage(), "Update failed.", true, false };

    return { "COMPLETED", juce::String ("Your ") + instrument::instrumentName + " has been updated!\n\n",
             "Update completed.", false, true };
}

std::optional<UpdateOutcome> FirmwareUpdate::requestBootMode()
{
    auto& request = environment.getBootModeRequest();
    const auto lookup = request.findPort (*this);

    if (lookup.outcome == PortLookup::Outcome::notListed)
    {
        note ("port: the instrument is not listed");
        return failure ("ERROR (1)", "Device not found!\n\n" + connectInstrumentMessage());
    }

    if (lookup.outcome == PortLookup::Outcome::found)
    {
        note ("port: " + lookup.port);
        environment.pause (instrument::pauseAfterBootStepMs);
    }
    else
    {
        note ("port: could not be looked for; the bootloader is asked for without one");
    }

    if (! request.askForBootloader (lookup.port, *this))
        return failure ("ERROR (2)", noBootModeMessage);

    environment.pause (instrument::pauseAfterBootStepMs);
    return std::nullopt;
}

BootDrive FirmwareUpdate::lookForBootDrive()
{
    const auto roots = environment.getDriveRoots();
    note ("drive roots: " + namesOf (roots));

    const auto drive = findBootDrive (roots, [this] (const juce::File& root, const juce::String& text) {
        note (root.getFullPathName() + " holds " + instrument::infoFileName + ":\n" + text);
    });

    note (isExistingDirectory (drive.root) ? "boot drive: " + drive.root.getFullPathName() : "no boot drive");
    return drive;
}

bool FirmwareUpdate::writeImage (const juce::File& driveRoot)
{
    const auto image = environment.getFirmwareImage();

    if (image.isEmpty())
    {
        note ("write: the program carries no firmware image");
        return false;
    }

    // Appends after whatever the drive already holds under that name, as File::appendData does,
    // but keeps what the system said when it fails.
    const auto target = driveRoot.getChildFile (instrument::firmwareFileName);
    target.create();

    juce::FileOutputStream out (target);
    const bool written = out.openedOk() && out.write (image.data, image.size) && (out.flush(), out.getStatus().wasOk());

    note (written ? "write: " + juce::String ((juce::int64) image.size) + " bytes to " + target.getFullPathName()
                  : "write to " + target.getFullPathName() + " failed: " + out.getStatus().getErrorMessage());
    return written;
}

// Checks up to the look limit, with a pause after each check that finds it not done yet: how
// many checks found it not done, or nothing when it never was.
std::optional<int> FirmwareUpdate::lookUntil (const std::function<bool()>& isDone)
{
    for (int misses = 0;;)
    {
        if (isDone())
            return misses;

        environment.pause (instrument::pauseBetweenLooksMs);

        if (++misses >= instrument::lookLimit)
            return std::nullopt;
    }
}

void FirmwareUpdate::keepRecordOf (const UpdateOutcome& outcome)
{
    note ("notice: " + outcome.noticeTitle + ": " + outcome.noticeMessage.trimEnd());
    note ("status line: " + outcome.statusText.value_or ("unchanged"));

    const auto file = environment.getSupportRecordFile();

    // Nothing depends on the record: one that cannot be written is left as it was.
    if (file != juce::File())
        appendToRecord (file, record.getText());
}

void FirmwareUpdate::note (const juce::String& step)
{
    record.addStep (getElapsedMs(), step);
}

juce::int64 FirmwareUpdate::getElapsedMs()
{
    return environment.getMillisecondCounter() - startedAt;
}

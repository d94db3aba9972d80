#include "FirmwareUpdate.h"

#include "BootDriveLookup.h"
#include "InstrumentConstants.h"
#include "InstrumentDrive.h"
#include "SupportRecord.h"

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
    auto& request = environment.getBootModeRequest();
    const auto atStart = lookForBootDrives ({});
    std::optional<PortLookup> lookup;
    std::optional<DriveRoot> target;

    if (atStart.isEmpty())
        note ("no boot drive");

    // A boot drive already there is written at once only when it can be nothing but the
    // instrument's: the instrument is not in normal mode, and no other board is in its bootloader.
    if (! atStart.isEmpty())
    {
        lookup = request.findPort (*this);

        if (lookup->outcome != PortLookup::Outcome::found)
        {
            const auto choice = chooseDriveAtStart (atStart);
            note (choice.reason);

            if (! choice.drive.has_value())
                return failure ("ERROR (4)", checkConnectionsMessage);

            target = choice.drive;
        }
    }

    if (! target.has_value())
    {
        if (! lookup.has_value())
            lookup = request.findPort (*this);

        if (auto refused = requestBootMode (*lookup))
            return *refused;

        if (onWaitingForDrive != nullptr)
            onWaitingForDrive();

        const auto driveShowed = lookUntil ([&] {
            const auto choice = chooseDriveAfterRequest (lookForBootDrives (lookup->usbPortPath), atStart, lookup->usbPortPath);
            note (choice.reason);
            target = choice.drive;
            return target.has_value();
        });

        if (! driveShowed.has_value())
            return failure ("ERROR (4)", checkConnectionsMessage);
    }

    const auto driveRoot = target->root;

    if (! writeImage (driveRoot))
        return failure ("ERROR (5)", checkConnectionsMessage);

    // The instrument restarts once it has taken the image, and its drive goes away.
    const auto looksBeforeGone = lookUntil ([&] {
        const bool gone = ! environment.driveExists (driveRoot);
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

std::optional<UpdateOutcome> FirmwareUpdate::requestBootMode (const PortLookup& lookup)
{
    if (lookup.outcome == PortLookup::Outcome::notListed)
    {
        note ("port: the instrument is not listed");
        return failure ("ERROR (1)", "Device not found!\n\n" + connectInstrumentMessage());
    }

    if (lookup.outcome == PortLookup::Outcome::found)
    {
        note ("port: " + lookup.port + (lookup.usbPortPath.isEmpty() ? juce::String() : " on USB port " + lookup.usbPortPath));
        environment.pause (instrument::pauseAfterBootStepMs);
    }
    else
    {
        note ("port: could not be looked for; the bootloader is asked for without one");
    }

    if (! environment.getBootModeRequest().askForBootloader (lookup.port, *this))
        return failure ("ERROR (2)", noBootModeMessage);

    environment.pause (instrument::pauseAfterBootStepMs);
    return std::nullopt;
}

// Every drive that holds the RP2040 bootloader's information file, each noted with what the file
// says.
juce::Array<DriveRoot> FirmwareUpdate::lookForBootDrives (const juce::String& bootRomUsbPortPath)
{
    const auto roots = environment.getDriveRoots (bootRomUsbPortPath, *this);

    juce::Array<juce::File> files;
    for (const auto& root : roots)
        files.add (root.root);

    note ("drive roots: " + namesOf (files));

    const auto found = findBootDrives (files, [this] (const juce::File& root, const juce::String& text) {
        note (root.getFullPathName() + " holds " + instrument::infoFileName + ":\n" + text);
    });

    juce::Array<DriveRoot> bootDrives;
    for (const auto& root : roots)
        if (found.contains (root.root) && isExistingDirectory (root.root))
            bootDrives.add (root);

    return bootDrives;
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

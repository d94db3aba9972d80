#include "FirmwareUpdate.h"

#include "BootDriveLookup.h"
#include "InstrumentConstants.h"
#include "InstrumentDrive.h"
#include "UpdateRecord.h"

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

    juce::String namesOf (const juce::Array<DriveRoot>& drives)
    {
        juce::StringArray names;

        for (const auto& drive : drives)
            names.add (drive.root.getFullPathName());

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

    const auto drive = bringUpBootDrive();
    const auto* failure = std::get_if<UpdateOutcome> (&drive);
    const auto outcome = failure != nullptr ? *failure : writeImageAndAwaitRestart (std::get<DriveRoot> (drive));
    keepRecordOf (outcome);
    return outcome;
}

// The boot drive to write, or the failure that ends the update. A boot drive already there is
// written at once only when it can be nothing but the instrument's: the instrument is not in
// normal mode, and no other board is in its bootloader. Otherwise the instrument is asked for
// its bootloader, and the drive is the one that shows for it.
std::variant<DriveRoot, UpdateOutcome> FirmwareUpdate::bringUpBootDrive()
{
    auto& request = environment.getBootModeRequest();
    const auto atStart = lookForBootDrives ({});
    std::optional<PortLookup> lookup;

    if (atStart.isEmpty())
        note ("no boot drive");

    if (! atStart.isEmpty())
    {
        lookup = request.findPort (*this);

        if (lookup->outcome != PortLookup::Outcome::found)
        {
            const auto choice = chooseDriveAtStart (atStart);
            note (choice.reason);

            if (! choice.drive.has_value())
                return UpdateOutcome::failed ("ERROR (4)", checkConnectionsMessage);

            return *choice.drive;
        }
    }

    if (! lookup.has_value())
        lookup = request.findPort (*this);

    if (auto refused = requestBootMode (*lookup))
        return *refused;

    if (onWaitingForDrive != nullptr)
        onWaitingForDrive();

    std::optional<DriveRoot> shown;
    const auto driveShowed = lookUntil ([&] {
        const auto choice = chooseDriveAfterRequest (lookForBootDrives (lookup->usbPortPath), atStart, lookup->usbPortPath);
        note (choice.reason);
        shown = choice.drive;
        return shown.has_value();
    });

    if (! driveShowed.has_value())
        return UpdateOutcome::failed ("ERROR (4)", checkConnectionsMessage);

    return *shown;
}

UpdateOutcome FirmwareUpdate::writeImageAndAwaitRestart (const DriveRoot& drive)
{
    if (! writeImage (drive.root))
        return UpdateOutcome::failed ("ERROR (5)", checkConnectionsMessage);

    // The instrument restarts once it has taken the image, and its drive goes away.
    const auto looksBeforeGone = lookUntil ([&] {
        const bool gone = ! environment.driveExists (drive.root);
        note ("the boot drive " + juce::String (gone ? "has gone" : "is still there"));
        return gone;
    });

    if (! looksBeforeGone.has_value())
        return UpdateOutcome::failed ("ERROR (6)", checkConnectionsMessage);

    // The drive had gone before the first look: the image cannot have been taken.
    if (*looksBeforeGone == 0)
        return UpdateOutcome::failedWithStatus ("ERROR (5)", connectInstrumentMessage(), "Update failed.");

    return UpdateOutcome::completed (juce::String ("Your ") + instrument::instrumentName + " has been updated!\n\n", "Update completed.");
}

std::optional<UpdateOutcome> FirmwareUpdate::requestBootMode (const PortLookup& lookup)
{
    if (lookup.outcome == PortLookup::Outcome::notListed)
    {
        note ("port: the instrument is not listed");
        return UpdateOutcome::failed ("ERROR (1)", "Device not found!\n\n" + connectInstrumentMessage());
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
        return UpdateOutcome::failed ("ERROR (2)", noBootModeMessage);

    environment.pause (instrument::pauseAfterBootStepMs);
    return std::nullopt;
}

// Every drive that holds the RP2040 bootloader's information file, each noted with what the file
// says. Where the system leaves new drives unmounted, the boot ROM's are mounted first.
juce::Array<DriveRoot> FirmwareUpdate::lookForBootDrives (const juce::String& bootRomUsbPortPath)
{
    environment.mountBootRomDrives (bootRomUsbPortPath, *this);
    const auto roots = environment.getDriveRoots (*this);
    note ("drive roots: " + namesOf (roots));

    const auto noteInfoFile = [this] (const juce::File& root, const std::optional<juce::String>& text) {
        note (root.getFullPathName() + " holds " + instrument::infoFileName
              + (text.has_value() ? ":\n" + *text : juce::String (", which could not be read")));
    };

    juce::Array<DriveRoot> bootDrives;
    for (const auto& drive : roots)
        if (holdsBootloaderInfo (drive.root, noteInfoFile) && isExistingDirectory (drive.root))
            bootDrives.add (drive);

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

    const auto file = environment.getUpdateRecordFile();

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

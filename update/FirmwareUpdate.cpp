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
}

FirmwareUpdate::FirmwareUpdate (UpdateEnvironment& environmentToUse) : environment (environmentToUse) {}

UpdateOutcome FirmwareUpdate::run()
{
    auto bootDrive = findBootDrive (environment.getDriveRoots());

    if (! isExistingDirectory (bootDrive.root))
    {
        if (auto refused = requestBootMode())
            return *refused;

        if (onWaitingForDrive != nullptr)
            onWaitingForDrive();

        const auto driveShowed = lookUntil ([&] {
            bootDrive = findBootDrive (environment.getDriveRoots());
            return isExistingDirectory (bootDrive.root);
        });

        if (! driveShowed.has_value())
            return failure ("ERROR (4)", checkConnectionsMessage);
    }

    if (! writeImage (bootDrive.root))
        return failure ("ERROR (5)", checkConnectionsMessage);

    // The instrument restarts once it has taken the image, and its drive goes away.
    const auto looksBeforeGone = lookUntil ([&] { return ! environment.driveExists (bootDrive.root); });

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
    const auto lookup = request.findPort();

    if (lookup.outcome == PortLookup::Outcome::notListed)
        return failure ("ERROR (1)", "Device not found!\n\n" + connectInstrumentMessage());

    if (lookup.outcome == PortLookup::Outcome::found)
        environment.pause (instrument::pauseAfterBootStepMs);

    if (! request.askForBootloader (lookup.port))
        return failure ("ERROR (2)", noBootModeMessage);

    environment.pause (instrument::pauseAfterBootStepMs);
    return std::nullopt;
}

bool FirmwareUpdate::writeImage (const juce::File& driveRoot)
{
    const auto image = environment.getFirmwareImage();

    if (image.isEmpty())
        return false;

    // Appends after whatever the drive already holds under that name.
    const auto target = driveRoot.getChildFile (instrument::firmwareFileName);
    target.create();
    return target.appendData (image.data, image.size);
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

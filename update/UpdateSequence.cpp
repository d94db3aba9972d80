// The firmware update that START runs: boot-mode request, wait for the boot drive, write the
// image, wait for the instrument to restart, report. It runs on the message thread inside the
// click and returns after the user has dismissed its notice.

#include "ui/MainComponent.h"

#include "BootDriveLookup.h"
#include "InstrumentInterface.h"
#include "UpdateEnvironment.h"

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

    juce::String deviceNotFoundMessage()
    {
        return "Device not found!\n\n" + connectInstrumentMessage();
    }

    juce::String resourceNameFor (const juce::String& fileName)
    {
        return fileName.replace (".", "_").replace ("-", "");
    }
}

void MainComponent::showNotice (const juce::String& title, const juce::String& message)
{
    environment.showNotice (title, message);
}

bool MainComponent::requestBootMode()
{
    auto& request = environment.getBootModeRequest();
    const auto port = request.findPort();

    if (! port.has_value())
    {
        showNotice ("ERROR (1)", deviceNotFoundMessage());
        return false;
    }

    if (port->isNotEmpty())
        environment.pause (instrument::pauseAfterBootStepMs);

    if (! request.askForBootloader (*port))
    {
        showNotice ("ERROR (2)", noBootModeMessage);
        return false;
    }

    environment.pause (instrument::pauseAfterBootStepMs);
    return true;
}

void MainComponent::runUpdate()
{
    auto bootDrive = findBootDrive (environment.getDriveRoots());

    if (! isExistingDirectory (bootDrive.root))
    {
        if (! requestBootMode())
            return;

        startButton->setEnabled (false);
        waitCount = 0;

        for (;;)
        {
            bootDrive = findBootDrive (environment.getDriveRoots());

            if (isExistingDirectory (bootDrive.root))
                break;

            ++waitCount;
            environment.pause (instrument::pauseBetweenLooksMs);

            if (waitCount >= instrument::lookLimit)
            {
                startButton->setEnabled (true);
                showNotice ("ERROR (4)", checkConnectionsMessage);
                return;
            }
        }
    }

    const auto target = bootDrive.root.getChildFile (instrument::firmwareFileName);

    int imageSize = 0;
    const auto* image = environment.getNamedResource (resourceNameFor (instrument::firmwareFileName).toRawUTF8(), imageSize);

    if (imageSize == 0)
    {
        startButton->setEnabled (true);
        showNotice ("ERROR (5)", checkConnectionsMessage);
        return;
    }

    // Appends after whatever the drive already holds under that name.
    target.create();

    if (! target.appendData (image, (size_t) imageSize))
    {
        startButton->setEnabled (true);
        showNotice ("ERROR (5)", checkConnectionsMessage);
        return;
    }

    // The instrument restarts once it has taken the image, and its drive goes away.
    waitCount = 0;

    while (environment.driveExists (bootDrive.root))
    {
        ++waitCount;
        environment.pause (instrument::pauseBetweenLooksMs);

        if (waitCount >= instrument::lookLimit)
            break;
    }

    if (waitCount >= instrument::lookLimit)
    {
        startButton->setEnabled (true);
        showNotice ("ERROR (6)", checkConnectionsMessage);
        return;
    }

    finishUpdate();
}

void MainComponent::finishUpdate()
{
    if (waitCount >= 1)
    {
        statusLabel->setText ("Update completed.", juce::dontSendNotification);
        showNotice ("COMPLETED", juce::String ("Your ") + instrument::instrumentName + " has been updated!\n\n");
        environment.requestQuit();
    }
    else
    {
        // The drive had gone before the first look: the image cannot have been taken.
        statusLabel->setText ("Update failed.", juce::dontSendNotification);
        startButton->setEnabled (true);
        showNotice ("ERROR (5)", connectInstrumentMessage());
    }
}

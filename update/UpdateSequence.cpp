// The firmware update that START runs: boot-mode request, wait for the boot drive, write the
// image, wait for the instrument to restart, report. It runs on the message thread inside the
// click and returns after the user has dismissed its notice.

#include "ui/MainComponent.h"

#include "BootDriveLookup.h"
#include "DevicePortLookup.h"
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

    // The port name goes into a cmd.exe command line but comes from a listing the program does
    // not control, so only a plain COM port name may pass.
    bool isPlainComPortName (const juce::String& port)
    {
        return port.length() > 3
               && port.startsWithIgnoreCase ("COM")
               && port.substring (3).containsOnly ("0123456789");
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

bool MainComponent::requestBootModeThroughCommands()
{
    juce::String port;

    childProcess = std::make_unique<juce::ChildProcess>();

    // A listing that cannot be started is not an error of its own: the mode command still runs.
    if (environment.startCommand (*childProcess, instrument::listingCommand))
    {
        // A listing that never ends is ended at the limit and, like one without the instrument,
        // yields no port.
        if (const auto listing = environment.readAllOutput (*childProcess, instrument::commandTimeLimitMs))
            port = findDevicePort (*listing, instrument::deviceId);

        if (port.isEmpty() || ! isPlainComPortName (port))
        {
            showNotice ("ERROR (1)", deviceNotFoundMessage());
            return false;
        }

        environment.pause (instrument::pauseAfterCommandMs);
    }

    const auto commandLine = instrument::modeCommandStart + port + instrument::modeCommandEnd;

    childProcess = std::make_unique<juce::ChildProcess>();

    if (! environment.startCommand (*childProcess, commandLine))
    {
        showNotice ("ERROR (2)", noBootModeMessage);
        return false;
    }

    // Waits for the command to end; what it says does not matter, but a command that had to be
    // ended at the limit cannot have opened the port.
    if (! environment.readAllOutput (*childProcess, instrument::commandTimeLimitMs))
    {
        showNotice ("ERROR (2)", noBootModeMessage);
        return false;
    }

    environment.pause (instrument::pauseAfterCommandMs);
    return true;
}

bool MainComponent::requestBootModeThroughSerialPort()
{
    const auto port = environment.findInstrumentPort();

    if (port.isEmpty())
    {
        showNotice ("ERROR (1)", deviceNotFoundMessage());
        return false;
    }

    environment.pause (instrument::pauseAfterCommandMs);

    if (! environment.openPortAt1200Baud (port))
    {
        showNotice ("ERROR (2)", noBootModeMessage);
        return false;
    }

    environment.pause (instrument::pauseAfterCommandMs);
    return true;
}

void MainComponent::runUpdate()
{
    auto bootDrive = findBootDrive (environment.getDriveRoots());

    if (! isExistingDirectory (bootDrive.root))
    {
        const bool requested = environment.getBootRequest() == UpdateEnvironment::BootRequest::deviceCommands
                                   ? requestBootModeThroughCommands()
                                   : requestBootModeThroughSerialPort();
        if (! requested)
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

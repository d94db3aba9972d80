#include "ScriptedInstrument.h"

#include "EmbeddedData.h"
#include "FirmwareDigest.h"
#include "FindWidget.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

ScriptedInstrument::ScriptedInstrument (InstrumentScript scriptToRun)
    : otherDrive (machine / "C"),
      bootDrive (machine / "E"),
      takenImage (machine / "taken.uf2")
{
    otherDrive.createDirectory();
    rescript (std::move (scriptToRun));
}

void ScriptedInstrument::rescript (InstrumentScript nextScript)
{
    script = std::move (nextScript);

    if (script.listing.isEmpty())
        script.listing = listingWithPort ("COM5");

    bootRequested = false;
    lookupsSinceRequest = 0;
    looksSinceWrite = 0;

    showOtherBoards (false);

    if (script.inBootloaderAtStart)
        mountBootDrive();
}

void ScriptedInstrument::showOtherBoards (bool withTheInstruments)
{
    for (const auto& board : script.otherBoards)
    {
        if (board.showsWithTheInstruments != withTheInstruments)
            continue;

        const auto root = machine / board.letter;
        root.createDirectory();
        root.getChildFile ("INFO_UF2.TXT").replaceWithText ("UF2 Bootloader v3.0\r\nModel: Raspberry Pi RP2\r\nBoard-ID: RPI-RP2\r\n");
    }
}

juce::StringArray ScriptedInstrument::filesOnOtherBoards() const
{
    juce::StringArray files;

    for (const auto& board : script.otherBoards)
        for (const auto& file : (machine / board.letter).findChildFiles (juce::File::findFilesAndDirectories, false))
            files.add (board.letter + "/" + file.getFileName());

    return files;
}

juce::String ScriptedInstrument::listingWithoutInstrument()
{
    return "Microsoft PnP Utility\r\n\r\n"
           "Instance ID:                USB\\VID_0403&PID_6001\\A50285BI\r\n"
           "Device Description:         USB Serial Port (COM3)\r\n"
           "Status:                     Started\r\n\r\n";
}

juce::String ScriptedInstrument::listingWithPort (const juce::String& port)
{
    return listingWithoutInstrument() + "Instance ID:                USB\\VID_16D0&PID_13A1&MI_00\\6&1A2B3C4D&0&0000\r\n"
                                        "Device Description:         USB Serial Device ("
           + port + ")\r\n"
                    "Status:                     Started\r\n\r\n";
}

void ScriptedInstrument::mountBootDrive()
{
    inBootloader = true;
    bootDrive.createDirectory();
    bootDrive.getChildFile ("INFO_UF2.TXT").replaceWithText ("UF2 Bootloader v3.0\r\nModel: Raspberry Pi RP2\r\nBoard-ID: RPI-RP2\r\n");

    if (script.fileAlreadyOnDrive.isNotEmpty())
        bootDrive.getChildFile ("VorlanRX47.uf2").replaceWithText (script.fileAlreadyOnDrive);

    if (script.targetIsAFolder)
        bootDrive.getChildFile ("VorlanRX47.uf2").createDirectory();
}

void ScriptedInstrument::takeImageAndRestart()
{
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

juce::Array<DriveRoot> ScriptedInstrument::getDriveRoots (const juce::String&, StepLog&)
{
    calls.add ("lookup");

    if (bootRequested && ++lookupsSinceRequest == script.driveShowsAtLookup)
    {
        mountBootDrive();
        showOtherBoards (true);
    }

    juce::Array<DriveRoot> roots;
    roots.add ({ otherDrive, {} });
    roots.add ({ bootDrive, script.bootDriveUsbPortPath });

    for (const auto& board : script.otherBoards)
        roots.add ({ machine / board.letter, board.usbPortPath });

    std::sort (roots.begin(), roots.end(), [] (const DriveRoot& a, const DriveRoot& b) {
        return a.root.getFileName().compareIgnoreCase (b.root.getFileName()) < 0;
    });

    return roots;
}

bool ScriptedInstrument::driveExists (const juce::File& root)
{
    calls.add ("look");

    if (++looksSinceWrite == script.driveGoneAtLook)
        takeImageAndRestart();

    return root.exists();
}

void ScriptedInstrument::pause (int milliseconds)
{
    calls.add ("pause " + juce::String (milliseconds));
    elapsedMs += milliseconds;
}

void ScriptedInstrument::watch (juce::Component& screen)
{
    watchedStart = &findWidget<juce::Button> (screen, MainComponent::startButtonId);
    watchedStatus = &findWidget<juce::Label> (screen, MainComponent::statusLabelId);
}

void ScriptedInstrument::showNotice (const juce::String& title, const juce::String& message)
{
    calls.add ("notice " + title);

    if (watchedStart == nullptr)
        throw std::logic_error ("a notice came before the test watched a screen");

    notices.push_back ({ title, message, watchedStart->isEnabled(), watchedStatus->getText() });
}

FirmwareImage ScriptedInstrument::getFirmwareImage()
{
    calls.add ("resource VorlanRX47_uf2");

    if (script.hasImage)
        return { EmbeddedData::VorlanRX47_uf2, (size_t) EmbeddedData::VorlanRX47_uf2Size };

    return {};
}

void ScriptedInstrument::requestQuit()
{
    calls.add ("quit");
}

BootModeRequest& ScriptedInstrument::getBootModeRequest()
{
    if (script.way == InstrumentScript::Way::deviceCommands)
        return deviceCommandsRequest;

    return *this;
}

bool ScriptedInstrument::start (juce::ChildProcess& process, const juce::String& commandLine)
{
    calls.add ("start " + commandLine);

    // Each command must get a process object of its own.
    EXPECT_NE (&process, lastProcess);
    lastProcess = &process;
    lastCommand = commandLine;

    if (commandLine == "pnputil /enum-devices /connected")
        return script.listingStarts;

    if (! script.modeStarts)
        return false;

    if (script.answersBootRequest && commandLine.startsWith (deviceCommands::modeStart + juce::String ("COM5: Baud=1200 ")))
        bootRequested = true;

    return true;
}

// The device commands give their answers on standard output alone.
bool ScriptedInstrument::startWithErrors (juce::ChildProcess& process, const juce::String& commandLine)
{
    ADD_FAILURE() << "a device command started with its errors captured: " << commandLine;
    return start (process, commandLine);
}

std::optional<juce::String> ScriptedInstrument::readAllOutput (juce::ChildProcess& process, int timeLimitMs)
{
    calls.add ("read");
    EXPECT_EQ (&process, lastProcess);

    const bool isListing = lastCommand.startsWith ("pnputil");
    const auto runsMs = isListing ? script.listingRunsMs : script.modeRunsMs;

    if (runsMs >= timeLimitMs)
    {
        calls.add ("ended after " + juce::String (timeLimitMs));
        elapsedMs += timeLimitMs;

        // Ended by force, the mode command never opened the port.
        if (! isListing)
            bootRequested = false;

        return std::nullopt;
    }

    elapsedMs += runsMs;

    // In its bootloader the instrument is no serial device: the listing shows the rest.
    if (isListing && inBootloader)
        return listingWithoutInstrument();

    return isListing ? script.listing : script.modeOutput;
}

int ScriptedInstrument::getExitCode (juce::ChildProcess& process)
{
    EXPECT_EQ (&process, lastProcess);
    return lastCommand.startsWith ("pnputil") ? script.listingExitCode : script.modeExitCode;
}

std::optional<juce::Array<ListedPort>> ScriptedInstrument::listPorts()
{
    if (! script.portsClass.has_value() || ! inBootloader)
        return script.portsClass;

    // In its bootloader the instrument is no serial device: the class holds the rest.
    juce::Array<ListedPort> present;
    for (const auto& port : *script.portsClass)
        if (! port.instanceId.containsIgnoreCase (instrument::deviceId))
            present.add (port);

    return present;
}

PortLookup ScriptedInstrument::findPort (StepLog& log)
{
    calls.add ("find port");
    log.note ("scripted port: " + (script.serialPort.isEmpty() ? juce::String ("none") : script.serialPort));

    if (script.serialPort.isEmpty() || inBootloader)
        return PortLookup::notListed();

    return PortLookup::found (script.serialPort, script.usbPortPath);
}

bool ScriptedInstrument::askForBootloader (const juce::String& port, StepLog& log)
{
    calls.add ("open " + port);
    log.note (script.portOpens ? "opened " + port : script.portError);

    if (script.answersBootRequest && script.portOpens)
        bootRequested = true;

    return script.portOpens;
}

// The clock, the record's place and the setting are no calls to the instrument: the log leaves
// them out, so that a run reads the same with a record as without.
juce::int64 ScriptedInstrument::getMillisecondCounter()
{
    return elapsedMs;
}

juce::File ScriptedInstrument::getSupportRecordFile()
{
    return supportRecord();
}

juce::File ScriptedInstrument::supportRecord() const
{
    return machine / script.recordFile;
}

UpdateEnvironment::Setting ScriptedInstrument::describeSetting()
{
    return { "VorlanRX47Updater under test",
             juce::String (EmbeddedData::VorlanRX47_uf2Size) + " bytes, SHA-256 " + EmbeddedData::VorlanRX47_uf2Sha256,
             "scripted machine" };
}

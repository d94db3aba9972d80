#pragma once

#include "platform/CommandRunner.h"
#include "platform/windows/DeviceCommandsRequest.h"
#include "ui/Presentation.h"
#include "update/UpdateEnvironment.h"

#include "TemporaryFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What the scripted instrument and the machine around it do during one update.
struct InstrumentScript
{
    // How the system asks the instrument into its bootloader.
    enum class Way
    {
        deviceCommands,
        serialPort
    };
    Way way = Way::deviceCommands;

    // Windows: the listing and mode commands.
    bool listingStarts = true;
    juce::String listing;  // defaults to a listing with the instrument on COM5
    int listingRunsMs = 0; // how long the command runs before it ends by itself
    int listingExitCode = 0;
    bool modeStarts = true;
    int modeRunsMs = 0;
    juce::String modeOutput; // what the mode command prints
    int modeExitCode = 0;
    std::optional<juce::Array<ListedPort>> portsClass; // asked where the listing cannot list; nothing: cannot be asked

    // Other systems: the serial port found and opened directly; empty when none is found.
    juce::String serialPort = "/dev/ttyACM0";
    juce::String usbPortPath; // where the system saw the instrument's USB device, if it tells
    bool portOpens = true;
    juce::String portError = "cannot open /dev/ttyACM0: Device or resource busy"; // what the system says when it does not

    // The instrument.
    bool inBootloaderAtStart = false;
    bool answersBootRequest = true;
    int driveShowsAtLookup = 1; // counted from the boot request; 0: never
    int driveGoneAtLook = 2;    // counted from the write; 0: never
    juce::String fileAlreadyOnDrive;
    bool targetIsAFolder = false;      // the drive refuses the write
    juce::String bootDriveUsbPortPath; // the USB port the system tells for the instrument's boot drive

    // Other RP2040 boards in their bootloader, each showing the same kind of boot drive.
    struct OtherBoard
    {
        juce::String letter;
        juce::String usbPortPath;             // as the system tells it; empty where it cannot
        bool showsWithTheInstruments = false; // appears with the instrument's drive instead of before START
    };
    std::vector<OtherBoard> otherBoards;

    bool hasImage = true;

    // Where the update keeps its record, relative to the machine's own folder.
    juce::String recordFile = "state/update-record.txt";
};

// A scripted instrument with a virtual clock: it answers the update's calls at once, logs them
// in order, and mounts and removes a boot drive made of temporary folders. It runs Windows'
// device commands, which the system's own request sends, with the Ports class beside them, and is
// itself the serial port way.
// It also stands in for the application: it records the notices and the request to quit.
class ScriptedInstrument final : public UpdateEnvironment,
                                 public Presentation,
                                 private CommandRunner,
                                 private PortsClassListing,
                                 private BootModeRequest
{
public:
    explicit ScriptedInstrument (InstrumentScript scriptToRun);

    struct Notice
    {
        juce::String title, message;
        bool startEnabled;
        juce::String status;
    };

    // What the instrument does from the next run on; the drive stays as the last run left it.
    void rescript (InstrumentScript nextScript);

    // The screen whose START and status line each notice records.
    void watch (juce::Component& screen);

    juce::StringArray calls;
    std::vector<Notice> notices;
    juce::int64 elapsedMs = 0;

    juce::MemoryBlock bytesWrittenToDrive() const;
    juce::StringArray filesOnOtherBoards() const; // each as "<letter>/<name>"
    juce::File supportRecord() const;
    juce::File machineFolder() const { return machine.get(); }
    static juce::String listingWithPort (const juce::String& port);
    static juce::String listingWithoutInstrument();

    juce::Array<DriveRoot> getDriveRoots (const juce::String& bootRomUsbPortPath, StepLog& log) override;
    bool driveExists (const juce::File& root) override;
    void pause (int milliseconds) override;
    FirmwareImage getFirmwareImage() override;
    BootModeRequest& getBootModeRequest() override;
    juce::int64 getMillisecondCounter() override;
    juce::File getSupportRecordFile() override;
    Setting describeSetting() override;

    void showNotice (const juce::String& title, const juce::String& message) override;
    void requestQuit() override;

private:
    bool start (juce::ChildProcess& process, const juce::String& commandLine) override;
    bool startWithErrors (juce::ChildProcess& process, const juce::String& commandLine) override;
    std::optional<juce::String> readAllOutput (juce::ChildProcess& process, int timeLimitMs) override;
    int getExitCode (juce::ChildProcess& process) override;
    std::optional<juce::Array<ListedPort>> listPorts() override;
    PortLookup findPort (StepLog& log) override;
    bool askForBootloader (const juce::String& port, StepLog& log) override;

    InstrumentScript script;
    DeviceCommandsRequest deviceCommandsRequest { *this, *this };
    TemporaryFolder machine;
    juce::File otherDrive, bootDrive, takenImage;
    juce::Button* watchedStart = nullptr;
    juce::Label* watchedStatus = nullptr;

    juce::ChildProcess* lastProcess = nullptr;
    juce::String lastCommand;
    bool bootRequested = false;
    bool inBootloader = false; // its boot drive shows, and its normal mode's port is gone
    int lookupsSinceRequest = 0;
    int looksSinceWrite = 0;

    void mountBootDrive();
    void showOtherBoards (bool withTheInstruments);
    void takeImageAndRestart();
};

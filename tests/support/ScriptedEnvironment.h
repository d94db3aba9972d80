#pragma once

#include "CallTrace.h"
#include "ScriptedInstrument.h"
#include "VirtualClock.h"

#include "update/UpdateEnvironment.h"

#include <vector>

// The computer that the update runs on, as the update's environment: a folder of drives (C, the
// instrument's E, and other RP2040 boards in their bootloader), the virtual clock that its pauses
// move, the compiled-in image and the place of the update record. The way into the bootloader
// is the one the test picks.
class ScriptedEnvironment final : public UpdateEnvironment
{
public:
    // Another RP2040 board in its bootloader, showing the same kind of boot drive.
    struct OtherBoard
    {
        juce::String letter;
        juce::String usbPortPath;             // as the system tells it; empty where it cannot
        bool showsWithTheInstruments = false; // appears with the instrument's drive instead of before START
    };

    struct Script
    {
        juce::String bootDriveUsbPortPath; // the USB port the system tells for the instrument's boot drive
        std::vector<OtherBoard> otherBoards;
        bool hasImage = true;
        juce::String recordFile = "state/update-record.txt"; // relative to the drives' folder
    };

    ScriptedEnvironment (const juce::File& drivesFolder, CallTrace& traceToUse, VirtualClock& clockToUse, ScriptedInstrument& instrumentToUse);

    // What the computer does from the next run on, and the way into the bootloader it offers.
    void rescript (Script nextScript, BootModeRequest& wayToUse);

    juce::File updateRecord() const;
    juce::StringArray filesOnOtherBoards() const; // each as "<letter>/<name>"

    void mountBootRomDrives (const juce::String& bootRomUsbPortPath, StepLog& log) override;
    juce::Array<DriveRoot> getDriveRoots (StepLog& log) override;
    bool driveExists (const juce::File& root) override;
    BootModeRequest& getBootModeRequest() override;
    void pause (int milliseconds) override;
    FirmwareImage getFirmwareImage() override;
    juce::int64 getMillisecondCounter() override;
    juce::File getUpdateRecordFile() override;
    Setting describeSetting() override;

private:
    const juce::File folder, otherDrive;
    CallTrace& trace;
    VirtualClock& clock;
    ScriptedInstrument& instrument;
    BootModeRequest* way = nullptr;
    Script script;

    void showOtherBoards (bool withTheInstruments);
};

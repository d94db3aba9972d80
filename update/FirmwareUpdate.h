#pragma once

#include "BootDriveLookup.h"
#include "StepLog.h"
#include "UpdateEnvironment.h"
#include "UpdateOutcome.h"
#include "UpdateRecordBlock.h"

#include <functional>
#include <optional>
#include <variant>

// The firmware update that START runs: boot-mode request, wait for the boot drive, write the
// image, wait for the instrument to restart. It blocks the calling thread until it is over,
// working on the computer through its environment alone, and adds what it saw and did to the
// update record before the outcome is shown.
class FirmwareUpdate : private StepLog
{
public:
    explicit FirmwareUpdate (UpdateEnvironment& environmentToUse);

    // Called once the instrument has been asked for its bootloader, before the first look for
    // its drive: from then on START must not start another update.
    std::function<void()> onWaitingForDrive;

    UpdateOutcome run();

private:
    UpdateEnvironment& environment;
    const juce::int64 startedAt;
    UpdateRecordBlock record;

    std::variant<DriveRoot, UpdateOutcome> bringUpBootDrive();
    UpdateOutcome writeImageAndAwaitRestart (const DriveRoot& drive);
    std::optional<UpdateOutcome> requestBootMode (const PortLookup& lookup);
    juce::Array<DriveRoot> lookForBootDrives (const juce::String& bootRomUsbPortPath);
    bool writeImage (const juce::File& driveRoot);
    std::optional<int> lookUntil (const std::function<bool()>& isDone);
    void keepRecordOf (const UpdateOutcome& outcome);

    void note (const juce::String& step) override;
    juce::int64 getElapsedMs() override;

    JUCE_DECLARE_NON_COPYABLE (FirmwareUpdate)
};

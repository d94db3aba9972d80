#pragma once

#include "UpdateEnvironment.h"

// The update's environment on the machine the program runs on. The application makes the one
// that its screen uses.
class SystemEnvironment final : public UpdateEnvironment
{
public:
    SystemEnvironment();
    ~SystemEnvironment() override;

    // Each system's own: where drives are mounted and how the instrument is reached.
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
    static juce::String describeSystem();

    struct Native;
    std::unique_ptr<Native> native;

    JUCE_DECLARE_NON_COPYABLE (SystemEnvironment)
};

#pragma once

#include "BootModeRequest.h"

// Linux's way to the instrument: its tty is found through sysfs and opened at the boot request
// speed by the program itself.
class SerialPortRequest final : public BootModeRequest
{
public:
    explicit SerialPortRequest (juce::File sysfsRootToUse);

    PortLookup findPort (StepLog& log) override;
    bool askForBootloader (const juce::String& port, StepLog& log) override;

private:
    const juce::File sysfsRoot;
};

#include "SystemEnvironment.h"

#include "MountTable.h"
#include "SerialPort_linux.h"

namespace
{
    juce::String readMountTable()
    {
        return juce::File ("/proc/self/mounts").loadFileAsString();
    }

    // Linux's way to the instrument: its tty is found through sysfs and opened at the boot
    // request speed.
    class SerialPortRequest final : public BootModeRequest
    {
    public:
        PortLookup findPort() override
        {
            const auto tty = findInstrumentTty (juce::File ("/sys"));
            return tty.isEmpty() ? PortLookup::notListed() : PortLookup::found (tty);
        }

        bool askForBootloader (const juce::String& port) override
        {
            return touchPortAtBootRequestSpeed (port);
        }
    };
}

struct SystemEnvironment::Native
{
    SerialPortRequest bootModeRequest;
};

SystemEnvironment::SystemEnvironment() : native (std::make_unique<Native>()) {}
SystemEnvironment::~SystemEnvironment() = default;

juce::Array<juce::File> SystemEnvironment::getDriveRoots()
{
    juce::Array<juce::File> roots;

    for (const auto& mountPoint : findRemovableDriveMountPoints (readMountTable()))
        roots.add (juce::File (mountPoint));

    return roots;
}

bool SystemEnvironment::driveExists (const juce::File& root)
{
    return listsMountPoint (readMountTable(), root.getFullPathName());
}

BootModeRequest& SystemEnvironment::getBootModeRequest()
{
    return native->bootModeRequest;
}

/*
 * Answers the program's questions about a Linux system: which drives are mounted, how to reach the
 * instrument, where the support record goes and what the system is. Drive questions are answered
 * from the kernel's mount table, read anew each time. The instrument is reached through one
 * request object, which looks for its port and then opens it to ask for the bootloader.
 */
#include "SystemEnvironment.h"

#include "MountTable.h"
#include "InstrumentInterface.h"
#include "SerialPort_linux.h"
#include "SupportRecord.h"

#include <sys/utsname.h>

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
        PortLookup findPort (StepLog& log) override
        {
            const auto tty = findInstrumentTty (juce::File ("/sys"));
            log.note ("sysfs: " + (tty.isEmpty() ? juce::String ("no tty") : tty) + " with USB IDs "
                      + instrument::usbVendorId + ":" + instrument::usbProductId);
            return tty.isEmpty() ? PortLookup::notListed() : PortLookup::found (tty);
        }

        bool askForBootloader (const juce::String& port, StepLog& log) override
        {
            const auto opened = touchPortAtBootRequestSpeed (port);
            log.note (opened.wasOk() ? "opened " + port + " at " + juce::String (instrument::bootRequestBaudRate) + " baud"
                                     : opened.getErrorMessage());
            // Opening the port is itself the request, so success here means only that the port
            // could be opened and set.
            return opened.wasOk();
        }
    };
}

struct SystemEnvironment::Native
{
    // Held by the environment, so the reference that getBootModeRequest gives out is valid only as
    // long as the environment lives.
    SerialPortRequest bootModeRequest;
};

SystemEnvironment::SystemEnvironment() : native (std::make_unique<Native>()) {}
// Defined here, where Native is a complete type, as the unique_ptr needs in order to delete it.
SystemEnvironment::~SystemEnvironment() = default;

juce::Array<DriveRoot> SystemEnvironment::getDriveRoots (const juce::String&, StepLog&)
{
    juce::Array<DriveRoot> roots;

    for (const auto& mountPoint : findRemovableDriveMountPoints (readMountTable()))
        roots.add ({ juce::File (mountPoint), {} });

    return roots;
}

bool SystemEnvironment::driveExists (const juce::File& root)
{
    // The mount table is asked, not the file system, because a mount point's folder can remain
    // after its drive has gone.
    return listsMountPoint (readMountTable(), root.getFullPathName());
}

BootModeRequest& SystemEnvironment::getBootModeRequest()
{
    return native->bootModeRequest;
}

// The desktop's place for what a program keeps of its own doings (XDG base directories), in a
// folder named as the package is.
juce::File SystemEnvironment::getSupportRecordFile()
{
    const auto setting = juce::SystemStats::getEnvironmentVariable ("XDG_STATE_HOME", {});

    // Unset, empty or relative, it stands for the default.
    const auto state = setting.startsWithChar ('/')
                           ? juce::File (setting)
                           : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/state");

    // With the variable set to "/data/state" the record's folder lies below that; with "state",
    // which is relative, it lies below .local/state in the home folder.
    return state.getChildFile ("vorlanrx47updater").getChildFile (supportRecord::fileName);
}

juce::String SystemEnvironment::describeSystem()
{
    utsname names {};

    // The fallback names the operating system without the kernel's machine type.
    if (uname (&names) != 0)
        return juce::SystemStats::getOperatingSystemName();

    return juce::String (names.sysname) + " " + juce::String (names.release) + " " + juce::String (names.machine);
}

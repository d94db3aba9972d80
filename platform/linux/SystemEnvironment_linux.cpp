#include "SystemEnvironment.h"

#include "BootDriveMounter.h"
#include "BootRomVolume.h"
#include "MountTable.h"
#include "OsRelease.h"
#include "OutsideText.h"
#include "SerialPortRequest.h"
#include "UpdateRecord.h"
#include "SystemCommandRunner.h"

#include <sys/utsname.h>

namespace
{
    const juce::File sysfs ("/sys");

    const juce::File mountInfo ("/proc/self/mountinfo");

    // The process's mount table, noting in the log why it could not be read.
    std::optional<juce::String> loadMountTable (StepLog* log = nullptr)
    {
        juce::String error;
        const auto table = loadMountInfo (mountInfo, error);

        if (! table.has_value() && log != nullptr)
            log->note (mountInfo.getFullPathName() + " could not be read: " + error);

        return table;
    }

    // A mount is a drive only while its block device is there; one mounted by hand stays in the
    // table, dead, when its device has gone.
    bool hasItsDevice (const Mount& mount)
    {
        return mount.isOnBlockDevice() && blockDeviceExists (sysfs, mount.major, mount.minor);
    }
}

struct SystemEnvironment::Native
{
    SystemCommandRunner runner;
    SerialPortRequest bootModeRequest { sysfs };
    BootDriveMounter mounter { runner, juce::File ("/usr/bin/udisksctl") };
};

SystemEnvironment::SystemEnvironment() : native (std::make_unique<Native>()) {}
SystemEnvironment::~SystemEnvironment() = default;

// A boot ROM's drive mounted anywhere but where the lookup looks is of no use to it. Without the
// mount table nothing is asked: every drive would seem unmounted, and the look that follows
// notes why.
void SystemEnvironment::mountBootRomDrives (const juce::String& bootRomUsbPortPath, StepLog& log)
{
    if (const auto table = loadMountTable())
        native->mounter.mountUnmounted (findBootRomVolumes (sysfs, bootRomUsbPortPath), findRemovableDriveMounts (*table), log);
}

juce::Array<DriveRoot> SystemEnvironment::getDriveRoots (StepLog& log)
{
    juce::Array<DriveRoot> roots;
    const auto table = loadMountTable (&log);

    if (! table.has_value())
        return roots;

    for (const auto& mount : findRemovableDriveMounts (*table))
    {
        // Of the drives, only an RP2040 boot ROM's can be a boot drive.
        if (const auto usbPortPath = findBootRomPortOf (sysfs, mount.major, mount.minor))
            roots.add ({ juce::File (mount.mountPoint), *usbPortPath });
    }

    return roots;
}

bool SystemEnvironment::driveExists (const juce::File& root)
{
    const auto table = loadMountTable();
    const auto mount = table.has_value() ? findMountAt (*table, root.getFullPathName()) : std::nullopt;
    return mount.has_value() && hasItsDevice (*mount);
}

BootModeRequest& SystemEnvironment::getBootModeRequest()
{
    return native->bootModeRequest;
}

// The desktop's place for what a program keeps of its own doings (XDG base directories), in a
// folder named as the package is.
juce::File SystemEnvironment::getUpdateRecordFile()
{
    const auto setting = juce::SystemStats::getEnvironmentVariable ("XDG_STATE_HOME", {});

    // Unset, empty or relative, it stands for the default.
    const auto state = setting.startsWithChar ('/')
                           ? juce::File (setting)
                           : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/state");

    return state.getChildFile ("vorlanrx47updater").getChildFile (updateRecord::fileName);
}

// What support needs to know of a Linux machine: the distribution, the desktop and whether it
// runs on X11 or Wayland (which mounts drives, how the window gets its keys), and the kernel.
juce::String SystemEnvironment::describeSystem()
{
    // The distribution's own file, or where systemd keeps it when /etc has none.
    auto osRelease = juce::File ("/etc/os-release");
    if (! osRelease.existsAsFile())
        osRelease = juce::File ("/usr/lib/os-release");

    juce::MemoryBlock bytes;
    osRelease.loadFileAsData (bytes);
    const auto distribution = readPrettyName (decodeOutsideText (bytes.getData(), bytes.getSize()));
    const auto setting = [] (const char* name) {
        const auto value = juce::SystemStats::getEnvironmentVariable (name, {});
        return value.isEmpty() ? juce::String ("unknown") : value;
    };

    utsname names {};
    const auto kernel = uname (&names) == 0
                            ? juce::String (names.sysname) + " " + juce::String (names.release) + " " + juce::String (names.machine)
                            : juce::SystemStats::getOperatingSystemName();

    return (distribution.isEmpty() ? juce::String ("unknown distribution") : distribution) + ", desktop "
           + setting ("XDG_CURRENT_DESKTOP") + " (" + setting ("XDG_SESSION_TYPE") + " session), kernel " + kernel;
}

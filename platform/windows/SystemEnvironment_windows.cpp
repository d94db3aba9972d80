#include "SystemEnvironment.h"

#include "DeviceCommandsRequest.h"
#include "DriveRoots.h"
#include "SetupApiPorts.h"
#include "UpdateRecord.h"
#include "SystemCommandRunner.h"
#include "WindowsDrives.h"
#include "WineRepaintPump.h"
#include "WindowsHeaders.h"

// Drive queries need no guard against Windows' "There is no disk in the drive" box: the program's
// entry turns critical-error boxes off for the whole process.
struct SystemEnvironment::Native
{
    WindowsDrives drives;
    SystemCommandRunner runner;
    SetupApiPorts portsClass;
    DeviceCommandsRequest bootModeRequest { runner, portsClass };
};

SystemEnvironment::SystemEnvironment() : native (std::make_unique<Native>()) {}
SystemEnvironment::~SystemEnvironment() = default;

// Windows mounts every new drive by itself.
void SystemEnvironment::mountBootRomDrives (const juce::String&, StepLog&) {}

// Windows tells no USB port of a drive.
juce::Array<DriveRoot> SystemEnvironment::getDriveRoots (StepLog& log)
{
    return collectDriveRoots (native->drives, log);
}

bool SystemEnvironment::driveExists (const juce::File& root)
{
    return root.exists();
}

BootModeRequest& SystemEnvironment::getBootModeRequest()
{
    return native->bootModeRequest;
}

// The user's local application data, in a folder of the maker's and one of the program's, as
// Windows programs keep what stays on one machine.
juce::File SystemEnvironment::getUpdateRecordFile()
{
    return juce::File::getSpecialLocation (juce::File::windowsLocalAppData)
        .getChildFile ("Ardentwave")
        .getChildFile ("VorlanRX47Updater")
        .getChildFile (updateRecord::fileName);
}

// With the build number, which tells a Windows 10 version 1809 (17763) from a later one: what
// support needs to know of the commands that the system has.
juce::String SystemEnvironment::describeSystem()
{
    auto name = juce::SystemStats::getOperatingSystemName();

    using GetVersion = LONG (WINAPI*) (OSVERSIONINFOW*);
    OSVERSIONINFOW version {};
    version.dwOSVersionInfoSize = sizeof (version);

    // Asked of ntdll itself, which tells the truth whatever the program's manifest declares.
    if (const auto ntdll = GetModuleHandleW (L"ntdll.dll"))
        if (const auto getVersion = reinterpret_cast<GetVersion> (reinterpret_cast<void*> (GetProcAddress (ntdll, "RtlGetVersion"))))
            if (getVersion (&version) == 0)
                name << " (build " << juce::String ((juce::int64) version.dwBuildNumber) << ")";

    if (WineRepaintPump::isRunningUnderWine())
        name << " under Wine";

    return name;
}

#include "SystemEnvironment.h"

#include "DeviceCommandsRequest.h"
#include "SystemCommandRunner.h"
#include "WindowsHeaders.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Drive queries need no guard against Windows' "There is no disk in the drive" box: the program's
// entry turns critical-error boxes off for the whole process.
struct SystemEnvironment::Native
{
    SystemCommandRunner runner;
    DeviceCommandsRequest bootModeRequest { runner };
};

SystemEnvironment::SystemEnvironment() : native (std::make_unique<Native>()) {}
SystemEnvironment::~SystemEnvironment() = default;

juce::Array<juce::File> SystemEnvironment::getDriveRoots()
{
    juce::Array<juce::File> roots;
    juce::File::findFileSystemRoots (roots);

    // A mapped drive whose server has gone can block a query for tens of seconds, and the
    // instrument's drive is always a local USB drive.
    roots.removeIf ([] (const juce::File& root) {
        return GetDriveTypeW ((root.getFullPathName() + "\\").toWideCharPointer()) == DRIVE_REMOTE;
    });

    return roots;
}

bool SystemEnvironment::driveExists (const juce::File& root)
{
    return root.exists();
}

BootModeRequest& SystemEnvironment::getBootModeRequest()
{
    return native->bootModeRequest;
}

void SystemEnvironment::requestQuit()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

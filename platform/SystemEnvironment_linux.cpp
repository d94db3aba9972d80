#include "SystemEnvironment.h"

#include "MountTable.h"
#include "SerialPort_linux.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/eventfd.h>
#include <unistd.h>

namespace
{
    juce::String readMountTable()
    {
        return juce::File ("/proc/self/mounts").loadFileAsString();
    }

    // Linux's way to the instrument: its tty is found through sysfs and opened at 1200 baud.
    class SerialPortRequest final : public BootModeRequest
    {
    public:
        std::optional<juce::String> findPort() override
        {
            const auto tty = findInstrumentTty (juce::File ("/sys"));
            return tty.isEmpty() ? std::nullopt : std::optional<juce::String> (tty);
        }

        bool askForBootloader (const juce::String& port) override
        {
            return touchPortAt1200Baud (port);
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

// The update asks for the quit inside START's click, after its notice's modal loop has run nested
// in that same turn of JUCE's Linux event loop (7.0.5). Such a turn can end as if it had done
// nothing, and the loop then waits for the next event without looking at the quit that a message
// of the turn has asked for; once asked, no message can be posted to wake it, and with no X event
// to come the program would stay. So the quit is asked for in a turn of its own, woken by a file
// descriptor that is ready from the start.
void SystemEnvironment::requestQuit()
{
    const int wakeUp = eventfd (1, EFD_CLOEXEC);

    if (wakeUp < 0)
    {
        juce::JUCEApplication::getInstance()->systemRequestedQuit();
        return;
    }

    juce::LinuxEventLoop::registerFdCallback (wakeUp, [] (int fd) {
        juce::LinuxEventLoop::unregisterFdCallback (fd);
        close (fd);
        juce::JUCEApplication::getInstance()->systemRequestedQuit();
    });
}

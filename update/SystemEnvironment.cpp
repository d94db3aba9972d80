#include "SystemEnvironment.h"

#include "EmbeddedData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if ! JUCE_WINDOWS
 #include "LinuxMounts.h"
 #include "LinuxSerialPort.h"
#endif

namespace
{
    class SystemEnvironment final : public UpdateEnvironment
    {
    public:
        juce::Array<juce::File> getDriveRoots() override
        {
           #if JUCE_WINDOWS
            juce::Array<juce::File> roots;
            juce::File::findFileSystemRoots (roots);
            return roots;
           #else
            // Desktops mount the boot drive somewhere below /media or /run/media.
            return readMountPoints (juce::File ("/proc/self/mounts"));
           #endif
        }

        bool driveExists (const juce::File& root) override
        {
            return root.exists();
        }

        void pause (int milliseconds) override
        {
            juce::Thread::sleep (milliseconds);
        }

        void showNotice (const juce::String& title, const juce::String& message) override
        {
            juce::NativeMessageBox::showMessageBox (juce::MessageBoxIconType::NoIcon, title, message);
        }

        const char* getNamedResource (const char* resourceName, int& sizeOut) override
        {
            return EmbeddedData::getNamedResource (resourceName, sizeOut);
        }

        void requestQuit() override
        {
            juce::JUCEApplication::getInstance()->systemRequestedQuit();
        }

        BootRequest getBootRequest() const override
        {
           #if JUCE_WINDOWS
            return BootRequest::deviceCommands;
           #else
            return BootRequest::serialPort;
           #endif
        }

        bool startCommand (juce::ChildProcess& process, const juce::String& commandLine) override
        {
            return process.start (commandLine, juce::ChildProcess::wantStdOut);
        }

        juce::String readAllOutput (juce::ChildProcess& process) override
        {
            return process.readAllProcessOutput();
        }

        juce::String findInstrumentPort() override
        {
           #if JUCE_WINDOWS
            return {};
           #else
            return findInstrumentTty (juce::File ("/sys"));
           #endif
        }

        bool openPortAt1200Baud (const juce::String& port) override
        {
           #if JUCE_WINDOWS
            juce::ignoreUnused (port);
            return false;
           #else
            return touchPortAt1200Baud (port);
           #endif
        }
    };
}

UpdateEnvironment& getSystemEnvironment()
{
    static SystemEnvironment environment;
    return environment;
}

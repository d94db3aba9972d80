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

        // Not ChildProcess::readAllProcessOutput: on Windows it can lose the end of the output.
        // It stops when it finds the pipe empty and then the child gone, and a child that writes
        // its last output and ends between those two looks has its output dropped; pnputil, which
        // prints its listing at the end, then seems to list no instrument. Here whether the child
        // may still write is noted before each read: a read that begins after the end finds all
        // the output in the pipe.
        juce::String readAllOutput (juce::ChildProcess& process) override
        {
            juce::MemoryOutputStream output;
            char buffer[4096];

            for (;;)
            {
                const bool mayWriteMore = process.isRunning();
                const int count = process.readProcessOutput (buffer, (int) sizeof (buffer));

                if (count > 0)
                    output.write (buffer, (size_t) count);
                else if (! mayWriteMore)
                    return output.toString();
                else
                    process.waitForProcessToFinish (10);
            }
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

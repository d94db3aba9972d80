#include "SystemEnvironment.h"

#include "CommandDeadline.h"
#include "CommandOutput.h"
#include "EmbeddedData.h"
#include "QuietDriveQueries.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_WINDOWS
 #include "SystemPrograms.h"
 #include "WindowsHeaders.h"
#else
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

            // A mapped drive whose server has gone can block a query for tens of seconds, and
            // the instrument's drive is always a local USB drive.
            roots.removeIf ([] (const juce::File& root) {
                return GetDriveTypeW ((root.getFullPathName() + "\\").toWideCharPointer()) == DRIVE_REMOTE;
            });

            return roots;
#else
            return findRemovableDriveRoots (juce::File ("/proc/self/mounts"));
#endif
        }

        bool driveExists (const juce::File& root) override
        {
            const QuietDriveQueries quiet;
#if JUCE_WINDOWS
            return root.exists();
#else
            return isMountPoint (root, juce::File ("/proc/self/mounts"));
#endif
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
#if JUCE_WINDOWS
            return process.start (withSystemPrograms (commandLine, getSystemFolder()), juce::ChildProcess::wantStdOut);
#else
            return process.start (commandLine, juce::ChildProcess::wantStdOut);
#endif
        }

        // Not ChildProcess::readAllProcessOutput: on Windows it can lose the end of the output.
        // It stops when it finds the pipe empty and then the child gone, and a child that writes
        // its last output and ends between those two looks has its output dropped; pnputil, which
        // prints its listing at the end, then seems to list no instrument. Here whether the child
        // may still write is noted before each read: a read that begins after the end finds all
        // the output in the pipe.
        std::optional<juce::String> readAllOutput (juce::ChildProcess& process, int timeLimitMs) override
        {
            const CommandDeadline deadline (process, timeLimitMs);
            juce::MemoryOutputStream output;
            char buffer[4096];

            for (;;)
            {
                const bool mayWriteMore = process.isRunning();
                const int count = process.readProcessOutput (buffer, (int) sizeof (buffer));

                if (count > 0)
                    output.write (buffer, (size_t) count);
                else if (! mayWriteMore)
                    break;
                else
                    process.waitForProcessToFinish (10);
            }

            if (deadline.hasPassed())
                return std::nullopt;

            return decodeCommandOutput (output.getData(), output.getDataSize());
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

    private:
#if JUCE_WINDOWS
        static juce::String getSystemFolder()
        {
            WCHAR folder[MAX_PATH] {};
            const auto length = GetSystemDirectoryW (folder, MAX_PATH);
            return length > 0 && length < MAX_PATH ? juce::String (folder) : juce::String ("C:\\Windows\\System32");
        }
#endif
    };
}

UpdateEnvironment& getSystemEnvironment()
{
    static SystemEnvironment environment;
    return environment;
}

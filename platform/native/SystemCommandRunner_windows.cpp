/*
 * Prepares command lines for Windows by handing them to withSystemPrograms along with the system
 * folder.
 */
#include "SystemCommandRunner.h"

#include "SystemPrograms.h"
#include "WindowsHeaders.h"

namespace
{
    juce::String getSystemFolder()
    {
        WCHAR folder[MAX_PATH] {};
        const auto length = GetSystemDirectoryW (folder, MAX_PATH);
        // The call gives 0 on failure and the size needed when the buffer is too small.
        return length > 0 && length < MAX_PATH ? juce::String (folder) : juce::String ("C:\\Windows\\System32");
    }
}

juce::String SystemCommandRunner::systemCommandLine (const juce::String& commandLine)
{
    return withSystemPrograms (commandLine, getSystemFolder());
}

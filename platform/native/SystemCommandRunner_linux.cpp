/*
 * Passes command lines on unchanged and leaves the decoding of output to decodeCommandOutput.
 */
#include "SystemCommandRunner.h"

#include "CommandOutput.h"

juce::String SystemCommandRunner::systemCommandLine (const juce::String& commandLine)
{
    return commandLine;
}

juce::String SystemCommandRunner::decodeOutput (const void* data, size_t size)
{
    return decodeCommandOutput (data, size);
}

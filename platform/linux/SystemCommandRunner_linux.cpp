/*
 * Passes command lines on unchanged and leaves the decoding of output to decodeOutsideText.
 */
#include "SystemCommandRunner.h"

#include "OutsideText.h"

juce::String SystemCommandRunner::systemCommandLine (const juce::String& commandLine)
{
    return commandLine;
}

juce::String SystemCommandRunner::decodeOutput (const void* data, size_t size)
{
    return decodeOutsideText (data, size);
}

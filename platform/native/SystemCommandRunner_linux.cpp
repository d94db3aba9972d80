#include "SystemCommandRunner.h"

juce::String SystemCommandRunner::systemCommandLine (const juce::String& commandLine)
{
    return commandLine;
}

#pragma once

#include <juce_core/juce_core.h>

// The command line with its programs named by their full paths in the system folder: the
// device listing's pnputil, and cmd.exe with the mode command that it runs after /C. Windows
// looks for a bare program name first beside the calling executable and in the current folder,
// where an owner's downloads land; cmd.exe looks for Mode in its current folder first. The
// rest of the line stays as it is; a line that starts no such program comes back unchanged.
juce::String withSystemPrograms (const juce::String& commandLine, const juce::String& systemFolder);

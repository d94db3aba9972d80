#pragma once

#include <juce_core/juce_core.h>

// A fresh folder below the system's temporary directory, removed with everything in it.
class TemporaryFolder
{
public:
    TemporaryFolder() : folder (juce::File::createTempFile ("rx47-test"))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder()
    {
        folder.deleteRecursively();
    }

    juce::File operator/ (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }
    const juce::File& get() const { return folder; }

private:
    juce::File folder;
};

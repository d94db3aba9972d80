#include "SystemEnvironment.h"

#include "EmbeddedData.h"
#include "TypedAheadKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

void SystemEnvironment::pause (int milliseconds)
{
    juce::Thread::sleep (milliseconds);
}

void SystemEnvironment::showNotice (const juce::String& title, const juce::String& message)
{
    // Return typed during the update would otherwise press the notice's OK the moment it opens.
    discardTypedAheadKeys();
    juce::NativeMessageBox::showMessageBox (juce::MessageBoxIconType::NoIcon, title, message);
}

const char* SystemEnvironment::getNamedResource (const char* resourceName, int& sizeOut)
{
    return EmbeddedData::getNamedResource (resourceName, sizeOut);
}

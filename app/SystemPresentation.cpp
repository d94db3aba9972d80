#include "SystemPresentation.h"

#include "ApplicationQuit.h"
#include "TypedAheadKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

void SystemPresentation::showNotice (const juce::String& title, const juce::String& message)
{
    // Return typed during the update would otherwise press the notice's OK the moment it opens.
    discardTypedAheadKeys();
    juce::NativeMessageBox::showMessageBox (juce::MessageBoxIconType::NoIcon, title, message);
}

void SystemPresentation::requestQuit()
{
    requestApplicationQuit();
}

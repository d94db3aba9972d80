#include "SystemPresentation.h"

#include "ApplicationQuit.h"
#include "TypedAheadKeys.h"

void SystemPresentation::attachNoticesTo (juce::Component& window)
{
    owner = &window;
}

void SystemPresentation::showNotice (const juce::String& title, const juce::String& message)
{
    // Return typed during the update would otherwise press the notice's OK the moment it opens.
    discardTypedAheadKeys();
    juce::NativeMessageBox::showMessageBox (juce::MessageBoxIconType::NoIcon, title, message, owner.getComponent());

    // On X11, a notice closed from the keyboard can leave its picture on the main window: the
    // exposure its going causes does not always bring a repaint, and nothing else does until the
    // pointer enters the window. The program's windows are drawn anew once the notice has gone.
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        juce::ComponentPeer::getPeer (i)->getComponent().repaint();
}

void SystemPresentation::requestQuit()
{
    requestApplicationQuit();
}

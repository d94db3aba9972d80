#pragma once

#include "Presentation.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The notice as the system's own message box, and the quit as the application's own.
class SystemPresentation final : public Presentation
{
public:
    // The window that owns each notice: while one is open it takes no click and no key, and the
    // notice stays in front of it, centred on it.
    void attachNoticesTo (juce::Component& window);

    void showNotice (const juce::String& title, const juce::String& message) override;
    void requestQuit() override;

private:
    juce::Component::SafePointer<juce::Component> owner;
};

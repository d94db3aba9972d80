#pragma once

#include <juce_core/juce_core.h>

// What the screen needs beyond its own window: the system's notice and the application's end.
// The application gives its own; tests record both.
class Presentation
{
public:
    virtual ~Presentation() = default;

    // One synchronous notice without icon and with a single OK button.
    virtual void showNotice (const juce::String& title, const juce::String& message) = 0;

    // Asks the application to quit once the update has returned to the message loop.
    virtual void requestQuit() = 0;
};

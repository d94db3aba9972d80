#pragma once

#include "Presentation.h"

// The notice as the system's own message box, and the quit as the application's own.
class SystemPresentation final : public Presentation
{
public:
    void showNotice (const juce::String& title, const juce::String& message) override;
    void requestQuit() override;
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The screen's status line: a label that assistive technology reads under its own title, with
// the text as its value, and whose every change of text is announced, since the outcome of an
// update appears there without anything else on the screen changing.
class StatusLine : public juce::Label
{
public:
    StatusLine (const juce::String& title, const juce::String& firstText);

    // Says a changed text to the user; JUCE's announcement unless a test listens instead.
    std::function<void (const juce::String&)> announce;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void textWasChanged() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusLine)
};

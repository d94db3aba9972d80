#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Outlines the screen's focused widget while the keyboard is in use, so that someone moving
// around with Tab sees where Return will go. A key pressed on the screen shows the outline; a
// mouse click hides it again, so that a mouse user never sees it, and neither does anyone at
// the moment the window opens.
class KeyboardFocusOutline : private juce::FocusChangeListener,
                             private juce::KeyListener,
                             private juce::MouseListener
{
public:
    KeyboardFocusOutline (juce::Component& screenToWatch, juce::Colour colourToUse);
    ~KeyboardFocusOutline() override;

private:
    void globalFocusChanged (juce::Component* focusedComponent) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void mouseDown (const juce::MouseEvent& event) override;

    void update();

    juce::Component& screen;
    juce::FocusOutline outline;
    juce::WeakReference<juce::Component> outlined;
    bool keyboardInUse = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardFocusOutline)
};

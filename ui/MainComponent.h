#pragma once

#include "FirmwareUpdate.h"
#include "KeyboardFocusOutline.h"
#include "Presentation.h"
#include "StatusLine.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The updater's only screen: header picture, maker's link, START and a status line.
// START runs the whole firmware update inside its click (runUpdate). From the keyboard, START
// has focus whenever it can take it, so that Return or Space starts the update; Tab moves
// between the link and START.
class MainComponent : public juce::Component,
                      private juce::FocusChangeListener,
                      private juce::KeyListener
{
public:
    MainComponent (UpdateEnvironment& environmentToUse, Presentation& presentationToUse);
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;

    // Runs the update, with START disabled from the moment the instrument has been asked for its
    // bootloader, and returns once the user has dismissed its notice.
    void runUpdate();

    // Shows how an update ended: status line, START, the notice, and the quit after a success.
    void finishUpdate (const UpdateOutcome& outcome);

    // The widgets' component IDs, by which tests find them.
    static constexpr const char* headerImageId = "headerImage";
    static constexpr const char* websiteLinkId = "websiteLink";
    static constexpr const char* startButtonId = "startButton";
    static constexpr const char* statusLabelId = "statusLabel";

private:
    std::unique_ptr<juce::ImageComponent> headerImage;
    std::unique_ptr<juce::TextButton> startButton;
    std::unique_ptr<StatusLine> statusLabel;
    juce::HyperlinkButton websiteLink;

    // Where the update and its outcome reach the world: the application's, or a test's.
    UpdateEnvironment& environment;
    Presentation& presentation;

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void globalFocusChanged (juce::Component* focusedComponent) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    // The window around the screen, whose keys come here while START has yet to take the focus.
    juce::Component::SafePointer<juce::Component> window;

    std::unique_ptr<KeyboardFocusOutline> focusOutline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

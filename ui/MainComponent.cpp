#include "MainComponent.h"

#include "EmbeddedData.h"
#include "InstrumentConstants.h"
#include "ScreenLayout.h"

namespace
{
    // A host name, set when the program is built; shown as it is, and opened over HTTPS,
    // since Windows' shell takes a bare host name for the name of a file.
    const char* const makerWebAddress = RX47_MAKER_WEB_ADDRESS;

    const char* const firstStatusText = "Make sure the device is connected then press Start button.";

    // Tab and Shift+Tab go round the link and START, in the order they are on the screen;
    // the screen's own focus goes to START alone, and to nothing while it is disabled, so
    // that the link never takes over what Return does.
    class StartFirst : public juce::KeyboardFocusTraverser
    {
    public:
        explicit StartFirst (juce::Component& startToUse) : start (startToUse) {}

        juce::Component* getDefaultComponent (juce::Component*) override
        {
            return start.getWantsKeyboardFocus() ? &start : nullptr;
        }

    private:
        juce::Component& start;
    };
}

MainComponent::MainComponent (UpdateEnvironment& environmentToUse, Presentation& presentationToUse)
    : environment (environmentToUse),
      presentation (presentationToUse)
{
    headerImage = std::make_unique<juce::ImageComponent>();
    headerImage->setComponentID (headerImageId);
    headerImage->setTitle (juce::String (instrument::instrumentName) + " Firmware Updater");
    headerImage->setImage (juce::ImageFileFormat::loadFrom (EmbeddedData::RX47_Header_png,
                                                            (size_t) EmbeddedData::RX47_Header_pngSize));
    addAndMakeVisible (*headerImage);

    websiteLink.setComponentID (websiteLinkId);
    websiteLink.setButtonText (makerWebAddress);
    websiteLink.setURL (juce::URL (juce::String ("https://") + makerWebAddress));
    addAndMakeVisible (websiteLink);

    startButton = std::make_unique<juce::TextButton> ("START");
    startButton->setComponentID (startButtonId);
    addAndMakeVisible (*startButton);
    startButton->onClick = [this] { runUpdate(); };
    startButton->setColour (juce::TextButton::buttonColourId, screenLayout::startColour);
    startButton->setDescription (juce::String ("Puts the new firmware into the connected ") + instrument::instrumentName);

    statusLabel = std::make_unique<StatusLine> ("Status", firstStatusText);
    statusLabel->setComponentID (statusLabelId);
    statusLabel->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (*statusLabel);

    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    focusOutline = std::make_unique<KeyboardFocusOutline> (*this, screenLayout::focusOutlineColour);

    setSize (screenLayout::width, screenLayout::height);
}

MainComponent::~MainComponent()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    if (window != nullptr)
        window->removeKeyListener (this);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (screenLayout::backgroundColour);
}

void MainComponent::resized()
{
    const int width = getWidth();

    headerImage->setBounds (screenLayout::headerBounds (width));
    websiteLink.setBounds (screenLayout::linkBounds());
    startButton->setBounds (screenLayout::startBounds (width));
    statusLabel->setBounds (screenLayout::statusBounds (width));
}

void MainComponent::runUpdate()
{
    FirmwareUpdate update (environment);
    update.onWaitingForDrive = [this] { startButton->setEnabled (false); };
    finishUpdate (update.run());
}

void MainComponent::finishUpdate (const UpdateOutcome& outcome)
{
    if (outcome.statusText.has_value())
        statusLabel->setText (*outcome.statusText, juce::dontSendNotification);

    if (outcome.enablesStart)
        startButton->setEnabled (true);

    presentation.showNotice (outcome.noticeTitle, outcome.noticeMessage);

    if (outcome.quits)
        presentation.requestQuit();
}

// Return on a focused button presses it by JUCE's own handling; Space presses START as well,
// as it would a button of the system's own.
bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey && startButton->hasKeyboardFocus (false))
    {
        startButton->triggerClick();
        return true;
    }

    return false;
}

std::unique_ptr<juce::ComponentTraverser> MainComponent::createKeyboardFocusTraverser()
{
    return std::make_unique<StartFirst> (*startButton);
}

// The window takes the focus itself when it is opened or activated, and nothing has it once
// START has been disabled during an update; from either, the focus goes on to START. Never while
// a notice is open: the notice has the keyboard then, and taking the focus would also take the
// system's input focus away from it. Once it closes, JUCE gives the focus back to what had it.
void MainComponent::globalFocusChanged (juce::Component* focusedComponent)
{
    if (isCurrentlyBlockedByAnotherModalComponent())
        return;

    auto* peer = getPeer();
    const bool windowHasIt = focusedComponent != nullptr && focusedComponent != this
                             && focusedComponent == getTopLevelComponent();
    const bool nothingHasIt = focusedComponent == nullptr && peer != nullptr && peer->isFocused();

    if ((windowHasIt || nothingHasIt) && isShowing())
        grabKeyboardFocus();
}

void MainComponent::parentHierarchyChanged()
{
    auto* topLevel = getTopLevelComponent();

    if (topLevel == window.getComponent())
        return;

    if (window != nullptr)
        window->removeKeyListener (this);

    window = topLevel != this ? topLevel : nullptr;

    if (window != nullptr)
        window->addKeyListener (this);
}

// JUCE tells of focus changes later, from its message loop, so between the window taking the
// focus and START getting it from globalFocusChanged, a key goes to the window itself, where
// nothing would take it: a Return pressed as soon as the window opens, or as soon as a notice
// has closed, would be lost. Such a key gives START the focus at once and then goes to it. Keys
// that come up to the window from a widget with the focus are left alone.
bool MainComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    auto* peer = getPeer();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool windowItself = focused == nullptr || focused == window.getComponent();

    if (! windowItself || peer == nullptr || ! startButton->isEnabled())
        return false;

    startButton->grabKeyboardFocus();

    if (! startButton->hasKeyboardFocus (false))
        return false;

    peer->handleKeyPress (key);
    return true;
}

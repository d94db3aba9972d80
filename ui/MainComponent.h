#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class UpdateEnvironment;

// The updater's only screen: header picture, maker's link, START and a status line.
// START runs the whole firmware update inside its click (runUpdate).
class MainComponent : public juce::Component
{
public:
    explicit MainComponent (UpdateEnvironment& environmentToUse);
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void runUpdate();
    void finishUpdate();

    // The widgets' component IDs, by which tests find them.
    static constexpr const char* headerImageId = "headerImage";
    static constexpr const char* websiteLinkId = "websiteLink";
    static constexpr const char* startButtonId = "startButton";
    static constexpr const char* statusLabelId = "statusLabel";

private:
    std::unique_ptr<juce::ImageComponent> headerImage;
    std::unique_ptr<juce::TextButton> startButton;
    std::unique_ptr<juce::Label> statusLabel;
    juce::HyperlinkButton websiteLink;
    int32_t waitCount = 0;

    // Where the update reaches the world: the application's, or a test's.
    UpdateEnvironment& environment;

    bool requestBootMode();
    void showNotice (const juce::String& title, const juce::String& message);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

#include "MainComponent.h"

#include "EmbeddedData.h"

namespace
{
    const juce::Colour backgroundColour { 0xff202020 };
    const juce::Colour startButtonColour { 0xff808080 };

    // A host name, set when the program is built; shown as it is, and opened over HTTPS,
    // since Windows' shell takes a bare host name for the name of a file.
    const char* const makerWebAddress = RX47_MAKER_WEB_ADDRESS;

    const char* const firstStatusText = "Make sure the device is connected then press Start button.";
}

MainComponent::MainComponent (UpdateEnvironment& environmentToUse)
    : environment (environmentToUse)
{
    headerImage = std::make_unique<juce::ImageComponent>();
    headerImage->setComponentID (headerImageId);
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
    startButton->setColour (juce::TextButton::buttonColourId, startButtonColour);

    statusLabel = std::make_unique<juce::Label> (juce::String(), firstStatusText);
    statusLabel->setComponentID (statusLabelId);
    statusLabel->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (*statusLabel);

    setSize (600, 400);
}

MainComponent::~MainComponent() = default;

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void MainComponent::resized()
{
    // setSize can reach here from the base class before the widgets exist.
    if (startButton == nullptr)
        return;

    const int width = getWidth();

    headerImage->setBounds (10, 10, width - 20, 134);
    websiteLink.setBounds (10, headerImage->getBottom() + 20, 120, 20);
    startButton->setBounds (width / 2 - 100, 200, 200, 60);
    statusLabel->setBounds (10, 300, width - 20, 24);
}

#include "ui/MainComponent.h"

#include "EmbeddedData.h"
#include "support/FindWidget.h"
#include "support/ScreenUnderTest.h"

#include <gtest/gtest.h>

namespace
{
    // The screen's widgets: header, link, START, status line.
    struct Widgets
    {
        explicit Widgets (juce::Component& screen)
            : header (findWidget<juce::ImageComponent> (screen, MainComponent::headerImageId)),
              link (findWidget<juce::HyperlinkButton> (screen, MainComponent::websiteLinkId)),
              start (findWidget<juce::TextButton> (screen, MainComponent::startButtonId)),
              status (findWidget<juce::Label> (screen, MainComponent::statusLabelId))
        {
        }

        juce::ImageComponent& header;
        juce::HyperlinkButton& link;
        juce::TextButton& start;
        juce::Label& status;
    };

    class Screen : public testing::Test
    {
    protected:
        ScreenUnderTest under;
        MainComponent& screen = under.screen;
        Widgets widgets { screen };
    };

    TEST_F (Screen, HoldsItsFourWidgetsLaidOutAtTheDesignSize)
    {
        ASSERT_EQ (screen.getNumChildComponents(), 4);

        EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (0, 0, 600, 400));
        EXPECT_EQ (widgets.header.getBounds(), juce::Rectangle<int> (10, 10, 580, 134));
        EXPECT_EQ (widgets.link.getBounds(), juce::Rectangle<int> (10, 164, 120, 20));
        EXPECT_EQ (widgets.start.getBounds(), juce::Rectangle<int> (200, 200, 200, 60));
        EXPECT_EQ (widgets.status.getBounds(), juce::Rectangle<int> (10, 300, 580, 24));
    }

    TEST_F (Screen, FollowsTheWidthButNotTheHeight)
    {
        screen.setSize (601, 500);

        EXPECT_EQ (widgets.header.getBounds(), juce::Rectangle<int> (10, 10, 581, 134));
        EXPECT_EQ (widgets.link.getBounds(), juce::Rectangle<int> (10, 164, 120, 20));
        EXPECT_EQ (widgets.start.getBounds(), juce::Rectangle<int> (200, 200, 200, 60)); // 601 / 2 truncates
        EXPECT_EQ (widgets.status.getBounds(), juce::Rectangle<int> (10, 300, 581, 24));
    }

    TEST_F (Screen, StartsWithItsFixedTexts)
    {
        EXPECT_EQ (widgets.start.getButtonText(), "START");
        EXPECT_EQ (widgets.start.getName(), "START");
        EXPECT_TRUE (widgets.start.isEnabled());
        EXPECT_EQ (widgets.start.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff808080));

        EXPECT_EQ (widgets.status.getText(), "Make sure the device is connected then press Start button.");
        EXPECT_EQ (widgets.status.getJustificationType(), juce::Justification (juce::Justification::centred));

        // The link shows a bare host name and opens it as a web page, which a bare name is not
        // to Windows' shell; a build without the maker's address leads to nobody else's site.
        const auto address = widgets.link.getButtonText();
        EXPECT_FALSE (address.contains ("://"));
        EXPECT_EQ (widgets.link.getURL().toString (false), "https://" + address);
        EXPECT_TRUE (address.endsWith (".test"));
    }

    // The link draws its text in a font 0.7 times its height and cuts what does not fit with an
    // ellipsis: the default address shows whole.
    TEST_F (Screen, ShowsTheWholeWebAddress)
    {
        const juce::Font linkFont (0.7f * (float) widgets.link.getHeight(), juce::Font::underlined);
        EXPECT_LE (linkFont.getStringWidthFloat (widgets.link.getButtonText()), (float) widgets.link.getWidth());
    }

    TEST_F (Screen, DrawsTheHeaderPictureUnscaledOnItsBackground)
    {
        const auto picture = juce::ImageFileFormat::loadFrom (EmbeddedData::RX47_Header_png,
                                                              (size_t) EmbeddedData::RX47_Header_pngSize);
        ASSERT_EQ (picture.getWidth(), 580);
        ASSERT_EQ (picture.getHeight(), 134);
        EXPECT_EQ (widgets.header.getImage().getBounds(), picture.getBounds());

        const auto snapshot = screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f);

        int differing = 0;
        for (int y = 0; y < picture.getHeight(); y += 3)
            for (int x = 0; x < picture.getWidth(); x += 3)
                if (snapshot.getPixelAt (10 + x, 10 + y).getARGB() != picture.getPixelAt (x, y).getARGB())
                    ++differing;

        EXPECT_EQ (differing, 0);

        // Margins, the gap between the widgets and the empty strip at the bottom.
        for (const auto& point : { juce::Point<int> (4, 4), juce::Point<int> (595, 190), juce::Point<int> (300, 280), juce::Point<int> (300, 390) })
            EXPECT_EQ (snapshot.getPixelAt (point.x, point.y), juce::Colour (0xff202020)) << point.toString();
    }
}

#include "ui/MainComponent.h"

#include "EmbeddedData.h"
#include "support/FindWidget.h"
#include "support/RowName.h"
#include "support/ScreenUnderTest.h"

#include <gtest/gtest.h>

namespace
{
    const juce::String firstStatus = "Make sure the device is connected then press Start button.";

    // The screen's widgets, from top to bottom: header, link, START, status line.
    struct Widgets
    {
        explicit Widgets (juce::Component& screen)
            : header (findWidget<juce::ImageComponent> (screen, MainComponent::headerImageId)),
              link (findWidget<juce::HyperlinkButton> (screen, MainComponent::websiteLinkId)),
              start (findWidget<juce::TextButton> (screen, MainComponent::startButtonId)),
              status (findWidget<juce::Label> (screen, MainComponent::statusLabelId))
        {
        }

        std::vector<juce::Component*> fromTopToBottom() const { return { &header, &link, &start, &status }; }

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

    // What holds at any size: each widget whole inside the screen and below the one before it,
    // none overlapping another; the header and the status line between equal margins, the link
    // in line with the header, and START centred, with an odd pixel on its right.
    void expectLaidOutByTheRules (const juce::Component& screen, const Widgets& widgets)
    {
        const auto all = widgets.fromTopToBottom();

        for (size_t i = 0; i < all.size(); ++i)
        {
            const auto name = all[i]->getComponentID();
            EXPECT_FALSE (all[i]->getBounds().isEmpty()) << name;
            EXPECT_TRUE (screen.getLocalBounds().contains (all[i]->getBounds())) << name << " " << all[i]->getBounds().toString();

            for (size_t j = i + 1; j < all.size(); ++j)
            {
                const auto other = all[j]->getComponentID();
                EXPECT_FALSE (all[i]->getBounds().intersects (all[j]->getBounds())) << name << " and " << other;
                EXPECT_LE (all[i]->getBottom(), all[j]->getY()) << name << " above " << other;
            }
        }

        for (const juce::Component* spanning : { static_cast<juce::Component*> (&widgets.header), static_cast<juce::Component*> (&widgets.status) })
            EXPECT_EQ (spanning->getX(), screen.getWidth() - spanning->getRight()) << spanning->getComponentID();

        EXPECT_EQ (widgets.link.getX(), widgets.header.getX());

        const auto leftOfStart = widgets.start.getX();
        const auto rightOfStart = screen.getWidth() - widgets.start.getRight();
        EXPECT_GE (rightOfStart - leftOfStart, 0) << widgets.start.getBounds().toString();
        EXPECT_LE (rightOfStart - leftOfStart, 1) << widgets.start.getBounds().toString();
    }

    TEST_F (Screen, HoldsItsFourWidgetsLaidOutAtTheDesignSize)
    {
        ASSERT_EQ (screen.getNumChildComponents(), 4);
        EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (0, 0, 600, 400));

        expectLaidOutByTheRules (screen, widgets);
    }

    // Only the header's and the status line's widths follow the screen's width, and START
    // stays centred; nothing follows its height.
    TEST_F (Screen, FollowsTheWidthButNotTheHeight)
    {
        std::vector<juce::Rectangle<int>> atDesignSize;
        for (auto* widget : widgets.fromTopToBottom())
            atDesignSize.push_back (widget->getBounds());

        const auto wider = 1;
        screen.setSize (screen.getWidth() + wider, screen.getHeight() + 100);

        expectLaidOutByTheRules (screen, widgets);

        const auto now = widgets.fromTopToBottom();
        for (size_t i = 0; i < now.size(); ++i)
        {
            const auto name = now[i]->getComponentID();
            EXPECT_EQ (now[i]->getY(), atDesignSize[i].getY()) << name;
            EXPECT_EQ (now[i]->getHeight(), atDesignSize[i].getHeight()) << name;

            const bool followsTheWidth = now[i] == &widgets.header || now[i] == &widgets.status;
            EXPECT_EQ (now[i]->getWidth(), atDesignSize[i].getWidth() + (followsTheWidth ? wider : 0)) << name;
        }
    }

    TEST_F (Screen, StartsWithItsFixedTexts)
    {
        EXPECT_EQ (widgets.start.getButtonText(), "START");
        EXPECT_EQ (widgets.start.getName(), "START");
        EXPECT_TRUE (widgets.start.isEnabled());
        EXPECT_EQ (widgets.start.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff808080));

        EXPECT_EQ (widgets.status.getText(), firstStatus);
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

    // The header's area is the picture's own size, so that the picture is drawn pixel for pixel;
    // everywhere outside the widgets the background shows.
    TEST_F (Screen, DrawsTheHeaderPictureUnscaledOnItsBackground)
    {
        const auto picture = juce::ImageFileFormat::loadFrom (EmbeddedData::RX47_Header_png,
                                                              (size_t) EmbeddedData::RX47_Header_pngSize);
        ASSERT_EQ (picture.getWidth(), 580);
        ASSERT_EQ (picture.getHeight(), 134);
        EXPECT_EQ (widgets.header.getImage().getBounds(), picture.getBounds());
        EXPECT_EQ (widgets.header.getBounds().withZeroOrigin(), picture.getBounds());

        const auto snapshot = screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f);
        const auto at = widgets.header.getPosition();

        int differing = 0;
        for (int y = 0; y < picture.getHeight(); y += 3)
            for (int x = 0; x < picture.getWidth(); x += 3)
                if (snapshot.getPixelAt (at.x + x, at.y + y).getARGB() != picture.getPixelAt (x, y).getARGB())
                    ++differing;

        EXPECT_EQ (differing, 0);

        juce::RectangleList<int> widgetAreas;
        for (auto* widget : widgets.fromTopToBottom())
            widgetAreas.add (widget->getBounds());

        int backgroundSeen = 0;
        juce::StringArray notBackground;
        for (int y = 0; y < snapshot.getHeight(); ++y)
        {
            for (int x = 0; x < snapshot.getWidth(); ++x)
            {
                if (widgetAreas.containsPoint ({ x, y }))
                    continue;

                ++backgroundSeen;
                if (snapshot.getPixelAt (x, y) != juce::Colour (0xff202020) && notBackground.size() < 5)
                    notBackground.add (juce::Point<int> (x, y).toString());
            }
        }

        EXPECT_GT (backgroundSeen, 0);
        EXPECT_TRUE (notBackground.isEmpty()) << notBackground.joinIntoString ("; ");
    }

    // How each kind of outcome shows: its notice, with START and the status line as they stand
    // while the notice is open, and after a success the request to quit once it is closed.
    struct Showing
    {
        const char* what;
        UpdateRig::SetUp setUp;
        juce::String title, message;
        bool startEnabled;
        juce::String status;
        bool quits;
    };

    class OutcomeOnScreen : public testing::TestWithParam<Showing>
    {};

    TEST_P (OutcomeOnScreen, ShowsItsNoticeWithStartAndTheStatusLine)
    {
        const auto& row = GetParam();
        ScreenUnderTest under (row.setUp);

        under.screen.runUpdate();

        ASSERT_EQ (under.presentation.notices.size(), 1u);
        const auto& notice = under.presentation.notices.front();
        EXPECT_EQ (notice.title, row.title);
        EXPECT_EQ (notice.message, row.message);
        EXPECT_EQ (notice.startEnabled, row.startEnabled);
        EXPECT_EQ (notice.status, row.status);

        const auto& calls = under.rig.trace.calls;
        EXPECT_EQ (calls.joinIntoString (", ").fromLastOccurrenceOf ("notice ", true, false),
                   "notice " + row.title + (row.quits ? ", quit" : ""));
    }

    const juce::String checkConnections = "There was an error trying to update your device!\n\nPlease check connections and retry.";
    const juce::String connectInstrument = "Make sure a VORLAN RX47 is connected to your computer.";

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Outcomes, OutcomeOnScreen, testing::Values (
        Showing { "completed after the wait for the drive: START stays disabled, then the program quits",
                  [] (UpdateScenario&) {},
                  "COMPLETED", "Your VORLAN RX47 has been updated!\n\n", false, "Update completed.", true },
        Showing { "completed on a drive that was already there: START never disabled",
                  [] (UpdateScenario& s) { s.instrument.inBootloaderAtStart = true; },
                  "COMPLETED", "Your VORLAN RX47 has been updated!\n\n", true, "Update completed.", true },
        Showing { "failed before the request: the status line as it was",
                  [] (UpdateScenario& s) { s.commands.listing.output = "nothing connected"; },
                  "ERROR (1)", "Device not found!\n\n" + connectInstrument, true, firstStatus, false },
        Showing { "failed after the request: START enabled again, the status line as it was",
                  [] (UpdateScenario& s) { s.instrument.answersBootRequest = false; },
                  "ERROR (4)", checkConnections, true, firstStatus, false },
        Showing { "the drive gone before the first look: Update failed.",
                  [] (UpdateScenario& s) { s.instrument.driveGoneAtLook = 1; },
                  "ERROR (5)", connectInstrument, true, "Update failed.", false }),
        rowNameFrom (&Showing::what));
    // clang-format on

    // An outcome that leaves the status line as it is leaves the text of an earlier one.
    TEST (OutcomeOnScreen, ALaterFailureLeavesTheStatusLine)
    {
        ScreenUnderTest under ([] (UpdateScenario& s) { s.instrument.driveGoneAtLook = 1; });
        under.screen.runUpdate();

        under.rig.rescript ([] (UpdateScenario& s) { s.instrument.answersBootRequest = false; });
        under.screen.runUpdate();

        ASSERT_EQ (under.presentation.notices.size(), 2u);
        EXPECT_EQ (under.presentation.notices.back().title, "ERROR (4)");
        EXPECT_EQ (under.presentation.notices.back().status, "Update failed.");
        EXPECT_TRUE (under.presentation.notices.back().startEnabled);
    }
}

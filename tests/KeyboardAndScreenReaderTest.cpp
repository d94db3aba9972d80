#include "ui/MainComponent.h"
#include "ui/ScreenLayout.h"

#include "support/FindWidget.h"
#include "support/DesktopWindowManager.h"
#include "support/RowName.h"
#include "support/ScreenUnderTest.h"

#include "EmbeddedData.h"

#include <gtest/gtest.h>

namespace
{
    // Runs the message loop until the condition holds, for at most five seconds.
    bool becomes (const std::function<bool()>& condition)
    {
        for (int i = 0; i < 250 && ! condition(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        return condition();
    }

    int differingPixels (const juce::Image& one, const juce::Image& other)
    {
        int count = 0;

        for (int y = 0; y < one.getHeight(); ++y)
            for (int x = 0; x < one.getWidth(); ++x)
                count += one.getPixelAt (x, y) != other.getPixelAt (x, y) ? 1 : 0;

        return count;
    }

    // Pixels of the focus outline's orange in a snapshot of the screen below the header
    // picture, which has that orange too.
    int outlinePixels (MainComponent& screen)
    {
        const auto snapshot = screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f);
        int count = 0;

        for (int y = 150; y < snapshot.getHeight(); ++y)
            for (int x = 0; x < snapshot.getWidth(); ++x)
                if (snapshot.getPixelAt (x, y) == screenLayout::focusOutlineColour)
                    ++count;

        return count;
    }

    // The screen in a window of the application's kind, opened as the application opens it, in
    // front of a scripted instrument that a successful update finds on COM5. There is no window
    // manager to activate the window, so the test does what one would.
    class ScreenInWindow : public testing::Test,
                           protected ScreenUnderTest
    {
    protected:
        ScreenInWindow()
        {
            window.setUsingNativeTitleBar (true);
            window.setContentNonOwned (&screen, true);
            window.centreWithSize (window.getWidth(), window.getHeight());
            window.setVisible (true);

            // The window takes the focus itself when it is shown, and on a desktop the window
            // manager gives it the focus too, which moves the focus once more.
            activateWindow (window.getWindowHandle());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
            becomes ([this] { return start.hasKeyboardFocus (false); });
        }

        bool press (const juce::KeyPress& key)
        {
            return window.getPeer()->handleKeyPress (key);
        }

        void clickOn (juce::Component& widget)
        {
            auto* peer = window.getPeer();
            const auto at = peer->globalToLocal (widget.getScreenBounds().getCentre().toFloat());
            const auto time = juce::Time::currentTimeMillis();
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                                    juce::MouseInputSource::defaultPressure, 0.0f, time);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure, 0.0f, time + 10);
        }

        juce::Component* focused() const { return juce::Component::getCurrentlyFocusedComponent(); }

        juce::Button& link = findWidget<juce::Button> (screen, MainComponent::websiteLinkId);
        juce::Button& start = findWidget<juce::Button> (screen, MainComponent::startButtonId);
        juce::DocumentWindow window { "VorlanRX47Updater", juce::Colours::black, juce::DocumentWindow::allButtons };
    };

    TEST_F (ScreenInWindow, GivesStartTheFocusWhenItOpensWithoutAnOutline)
    {
        EXPECT_EQ (focused(), &start);
        EXPECT_EQ (outlinePixels (screen), 0);
        EXPECT_EQ (screen.getNumChildComponents(), 4);

        // The screen looks just as it did before START took the focus.
        const auto withFocus = screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f);
        juce::Component::unfocusAllComponents();
        ASSERT_EQ (focused(), nullptr);
        EXPECT_EQ (differingPixels (withFocus, screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f)), 0);
    }

    TEST_F (ScreenInWindow, TabAndShiftTabGoRoundTheLinkAndStart)
    {
        ASSERT_EQ (focused(), &start);

        const auto tab = juce::KeyPress (juce::KeyPress::tabKey);
        const auto shiftTab = juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);

        const std::vector<std::pair<juce::KeyPress, juce::Component*>> steps {
            { tab, &link }, { tab, &start }, { shiftTab, &link }, { shiftTab, &start }
        };

        for (const auto& [key, expected] : steps)
        {
            EXPECT_TRUE (press (key));
            EXPECT_EQ (focused(), expected) << key.getTextDescription();
        }

        EXPECT_TRUE (rig.trace.calls.isEmpty());
    }

    // Shown on the widget that has the focus once a key has been pressed, gone at a mouse click.
    TEST_F (ScreenInWindow, OutlinesTheFocusedWidgetOnlyWhileTheKeyboardIsInUse)
    {
        const auto framesAround = [this] (juce::Component& widget) {
            const auto snapshot = screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f);
            const auto around = widget.getBounds().expanded (4);
            return snapshot.getPixelAt (around.getCentreX(), around.getY()) == screenLayout::focusOutlineColour
                   && snapshot.getPixelAt (around.getX(), around.getCentreY()) == screenLayout::focusOutlineColour;
        };

        const auto startAlone = screen.createComponentSnapshot (start.getBounds(), true, 1.0f);

        press (juce::KeyPress (juce::KeyPress::tabKey));
        ASSERT_TRUE (becomes ([&] { return framesAround (link); }));
        EXPECT_FALSE (framesAround (start));

        press (juce::KeyPress (juce::KeyPress::tabKey));
        ASSERT_TRUE (becomes ([&] { return framesAround (start); }));
        EXPECT_FALSE (framesAround (link));

        // The outline lies around the widget, which is drawn as before.
        EXPECT_EQ (differingPixels (screen.createComponentSnapshot (start.getBounds(), true, 1.0f), startAlone), 0);

        clickOn (findWidget<juce::Component> (screen, MainComponent::headerImageId));
        EXPECT_TRUE (becomes ([&] { return outlinePixels (screen) == 0; }));
        EXPECT_TRUE (rig.trace.calls.isEmpty());
    }

    struct KeyRow
    {
        const char* what;
        int keyCode;
    };

    class StartKey : public ScreenInWindow,
                     public testing::WithParamInterface<KeyRow>
    {};

    TEST_P (StartKey, OnTheFocusedStartRunsTheUpdate)
    {
        ASSERT_EQ (focused(), &start);
        EXPECT_TRUE (press (juce::KeyPress (GetParam().keyCode)));

        ASSERT_TRUE (becomes ([this] { return ! presentation.notices.empty(); }));
        EXPECT_EQ (presentation.notices.front().title, "COMPLETED");
        EXPECT_TRUE (rig.trace.calls.contains ("quit"));
        EXPECT_TRUE (rig.instrument.bytesWrittenToDrive() == juce::MemoryBlock (EmbeddedData::VorlanRX47_uf2, (size_t) EmbeddedData::VorlanRX47_uf2Size));
    }

    // The window has just taken the focus, and the screen has yet to hear of it and give it to
    // START, as when a key comes at once after the window opens or a notice closes: the key
    // still goes to START.
    TEST_P (StartKey, ThatReachesTheWindowFirstRunsTheUpdate)
    {
        window.grabKeyboardFocus();
        ASSERT_EQ (focused(), &window);
        EXPECT_TRUE (press (juce::KeyPress (GetParam().keyCode)));

        ASSERT_TRUE (becomes ([this] { return ! presentation.notices.empty(); }));
        EXPECT_EQ (presentation.notices.front().title, "COMPLETED");
    }

    INSTANTIATE_TEST_SUITE_P (Keys,
                              StartKey,
                              testing::Values (KeyRow { "Return", juce::KeyPress::returnKey },
                                               KeyRow { "Space", juce::KeyPress::spaceKey }),
                              rowNameFrom (&KeyRow::what));

    // START is disabled while an update runs, and the focus must not land on the link meanwhile:
    // after a failure, Return tries again.
    TEST_F (ScreenInWindow, GivesStartTheFocusBackAfterAFailedUpdate)
    {
        rig.rescript ([] (UpdateScenario& s) { s.instrument.answersBootRequest = false; });

        press (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (becomes ([this] { return presentation.notices.size() == 1; }));
        EXPECT_EQ (presentation.notices.back().title, "ERROR (4)");
        EXPECT_TRUE (becomes ([this] { return focused() == &start; }));

        rig.rescript ({});
        press (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (becomes ([this] { return presentation.notices.size() == 2; }));
        EXPECT_EQ (presentation.notices.back().title, "COMPLETED");
    }

    // Space presses START alone; on the link it does nothing, as on a web page's link.
    TEST_F (ScreenInWindow, SpaceOnTheLinkStartsNothing)
    {
        press (juce::KeyPress (juce::KeyPress::tabKey));
        ASSERT_EQ (focused(), &link);

        EXPECT_FALSE (press (juce::KeyPress (juce::KeyPress::spaceKey)));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200); // what the key posted is handled

        EXPECT_TRUE (rig.trace.calls.isEmpty());
        EXPECT_EQ (focused(), &link);
    }

    // What assistive technology reads of each widget.
    struct Reading
    {
        const char* id;
        juce::AccessibilityRole role;
        juce::String title;
    };

    // JUCE gives assistive technology the widgets of a window on the desktop only.
    TEST_F (ScreenInWindow, NamesEachWidgetForScreenReaders)
    {
        const auto address = findWidget<juce::Button> (screen, MainComponent::websiteLinkId).getButtonText();

        for (const auto& reading : { Reading { MainComponent::headerImageId, juce::AccessibilityRole::image, "VORLAN RX47 Firmware Updater" },
                                     Reading { MainComponent::websiteLinkId, juce::AccessibilityRole::hyperlink, address },
                                     Reading { MainComponent::startButtonId, juce::AccessibilityRole::button, "START" },
                                     Reading { MainComponent::statusLabelId, juce::AccessibilityRole::label, "Status" } })
        {
            auto* handler = findWidget<juce::Component> (screen, reading.id).getAccessibilityHandler();
            ASSERT_NE (handler, nullptr) << reading.id;
            EXPECT_EQ (handler->getRole(), reading.role) << reading.id;
            EXPECT_EQ (handler->getTitle(), reading.title) << reading.id;
            EXPECT_FALSE (handler->isIgnored()) << reading.id;
        }

        auto* startHandler = findWidget<juce::Component> (screen, MainComponent::startButtonId).getAccessibilityHandler();
        EXPECT_EQ (startHandler->getDescription(), "Puts the new firmware into the connected VORLAN RX47");

        auto* status = findWidget<juce::Component> (screen, MainComponent::statusLabelId).getAccessibilityHandler();
        ASSERT_NE (status->getValueInterface(), nullptr);
        EXPECT_EQ (status->getValueInterface()->getCurrentValueAsString(), "Make sure the device is connected then press Start button.");
    }

    struct Announcement
    {
        const char* what;
        UpdateRig::SetUp setUp;
        juce::StringArray said;
    };

    class StatusChange : public testing::TestWithParam<Announcement>
    {};

    TEST_P (StatusChange, IsAnnounced)
    {
        ScreenUnderTest under (GetParam().setUp);

        auto& status = findWidget<StatusLine> (under.screen, MainComponent::statusLabelId);
        juce::StringArray said;
        status.announce = [&said] (const juce::String& text) { said.add (text); };

        under.screen.runUpdate();

        EXPECT_EQ (said, GetParam().said);
    }

    INSTANTIATE_TEST_SUITE_P (
        Outcomes,
        StatusChange,
        testing::Values (Announcement { "completed", [] (UpdateScenario&) {}, { "Update completed." } },
                         Announcement { "drive gone before the first look", [] (UpdateScenario& s) { s.instrument.driveGoneAtLook = 1; }, { "Update failed." } },
                         Announcement { "no instrument, the line stays", [] (UpdateScenario& s) { s.commands.listing.output = "nothing connected"; }, {} }),
        rowNameFrom (&Announcement::what));
}

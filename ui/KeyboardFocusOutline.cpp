#include "KeyboardFocusOutline.h"

#include "ScreenLayout.h"

namespace
{
    // A rounded frame a few pixels outside the widget, on the screen's background, so that
    // neither the widget's face nor its text changes.
    class FramedOutside : public juce::FocusOutline::OutlineWindowProperties
    {
    public:
        explicit FramedOutside (juce::Colour colourToUse) : colour (colourToUse) {}

        juce::Rectangle<int> getOutlineBounds (juce::Component& focused) override
        {
            return focused.getScreenBounds().expanded (gap + thickness);
        }

        void drawOutline (juce::Graphics& g, int width, int height) override
        {
            g.setColour (colour);
            g.drawRoundedRectangle (juce::Rectangle<int> (width, height).toFloat().reduced ((float) thickness / 2.0f),
                                    4.0f,
                                    (float) thickness);
        }

    private:
        static constexpr int gap = screenLayout::focusOutlineGap, thickness = screenLayout::focusOutlineThickness;
        juce::Colour colour;
    };
}

KeyboardFocusOutline::KeyboardFocusOutline (juce::Component& screenToWatch, juce::Colour colourToUse)
    : screen (screenToWatch),
      outline (std::make_unique<FramedOutside> (colourToUse))
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
    screen.addKeyListener (this);
    screen.addMouseListener (this, true);
}

KeyboardFocusOutline::~KeyboardFocusOutline()
{
    screen.removeMouseListener (this);
    screen.removeKeyListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void KeyboardFocusOutline::globalFocusChanged (juce::Component*)
{
    update();
}

// Sees the keys that the focused widget leaves, Tab among them, before the window moves focus
// with it; never takes a key itself.
bool KeyboardFocusOutline::keyPressed (const juce::KeyPress&, juce::Component*)
{
    keyboardInUse = true;
    update();
    return false;
}

void KeyboardFocusOutline::mouseDown (const juce::MouseEvent&)
{
    keyboardInUse = false;
    update();
}

void KeyboardFocusOutline::update()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    outlined = keyboardInUse && screen.isParentOf (focused) ? focused : nullptr;
    outline.setOwner (outlined.get());
}

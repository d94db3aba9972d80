#pragma once

#include <juce_graphics/juce_graphics.h>

// The screen's layout and colours, defined once: the screen is drawn by them, and the tests and
// scripts that look at it take them from here (tests/facts prints them for the scripts).
namespace screenLayout
{
    // The content's size as the window opens.
    inline constexpr int width = 600, height = 400;

    // The header and the status line keep this far from the left and right edges.
    inline constexpr int margin = 10;

    // The header picture is drawn at its own height, unscaled.
    inline constexpr int headerTop = 10, headerHeight = 134;
    inline constexpr int linkGap = 20, linkWidth = 120, linkHeight = 20; // below the header
    inline constexpr int startTop = 200, startWidth = 200, startHeight = 60;
    inline constexpr int statusTop = 300, statusHeight = 24;

    // Each widget's place on a screen of the given width: the header and the status line span it
    // between the margins, the link sits below the header, START is centred.
    inline juce::Rectangle<int> headerBounds (int screenWidth)
    {
        return { margin, headerTop, screenWidth - 2 * margin, headerHeight };
    }
    inline juce::Rectangle<int> linkBounds()
    {
        return { margin, headerTop + headerHeight + linkGap, linkWidth, linkHeight };
    }
    inline juce::Rectangle<int> startBounds (int screenWidth)
    {
        return { screenWidth / 2 - startWidth / 2, startTop, startWidth, startHeight };
    }
    inline juce::Rectangle<int> statusBounds (int screenWidth)
    {
        return { margin, statusTop, screenWidth - 2 * margin, statusHeight };
    }

    inline const juce::Colour backgroundColour { 0xff202020 };
    inline const juce::Colour startColour { 0xff808080 };

    // The keyboard focus outline: the header picture's orange, a rounded frame this many pixels
    // wide and this far outside the focused widget.
    inline const juce::Colour focusOutlineColour { 0xffed881e };
    inline constexpr int focusOutlineGap = 2, focusOutlineThickness = 2;
}

// Writes the facts about the program that the test scripts need, as shell assignments, from the
// program's own definitions: its version, the screen's layout and colours, and the update's
// timings. The scripts source the file instead of repeating the numbers.
//   product_facts <output file>

#include "ui/ScreenLayout.h"
#include "update/InstrumentConstants.h"

#include <fstream>
#include <iostream>

namespace
{
    void writeBox (std::ostream& out, const char* name, juce::Rectangle<int> box)
    {
        out << "rx47_" << name << "_x=" << box.getX() << "\n"
            << "rx47_" << name << "_y=" << box.getY() << "\n"
            << "rx47_" << name << "_width=" << box.getWidth() << "\n"
            << "rx47_" << name << "_height=" << box.getHeight() << "\n"
            // As ImageMagick's -crop takes it.
            << "rx47_" << name << "_geometry=" << box.getWidth() << "x" << box.getHeight() << "+" << box.getX() << "+"
            << box.getY() << "\n";
    }

    void writeColour (std::ostream& out, const char* name, juce::Colour colour)
    {
        out << "rx47_" << name << "=" << colour.toDisplayString (false).toStdString() << "\n";
    }
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: product_facts <output file>\n";
        return 2;
    }

    std::ofstream out (argv[1]);
    out << "# shellcheck shell=bash disable=SC2034\n"
        << "# Made by the build from the program's own definitions (tests/facts/ProductFacts.cpp).\n";

    out << "rx47_version=" << RX47_VERSION << "\n";

    out << "rx47_content_width=" << screenLayout::width << "\n"
        << "rx47_content_height=" << screenLayout::height << "\n";
    writeBox (out, "header", screenLayout::headerBounds (screenLayout::width));
    writeBox (out, "link", screenLayout::linkBounds());
    writeBox (out, "start", screenLayout::startBounds (screenLayout::width));
    writeBox (out, "status", screenLayout::statusBounds (screenLayout::width));

    writeColour (out, "background_colour", screenLayout::backgroundColour);
    writeColour (out, "start_colour", screenLayout::startColour);
    // JUCE's look and feel draws a disabled button at half its colour's alpha, over the screen.
    writeColour (out, "start_disabled_colour",
                 screenLayout::backgroundColour.overlaidWith (screenLayout::startColour.withMultipliedAlpha (0.5f)));
    writeColour (out, "focus_colour", screenLayout::focusOutlineColour);
    out << "rx47_focus_outline_reach=" << screenLayout::focusOutlineGap + screenLayout::focusOutlineThickness << "\n";

    out << "rx47_look_limit=" << instrument::lookLimit << "\n"
        << "rx47_look_pause_ms=" << instrument::pauseBetweenLooksMs << "\n"
        << "rx47_boot_step_pause_ms=" << instrument::pauseAfterBootStepMs << "\n";

    out.close();
    return out ? 0 : 1;
}

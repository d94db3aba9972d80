#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>

// A screen's widget by its component ID. A widget that is missing, or of another kind, fails the
// test that needs it with a message naming the ID instead of crashing the run.
template <typename Widget>
Widget& findWidget (juce::Component& screen, const juce::String& id)
{
    auto* child = screen.findChildWithID (id);
    if (child == nullptr)
        throw std::runtime_error ("the screen has no widget with the component ID \"" + id.toStdString() + "\"");

    auto* widget = dynamic_cast<Widget*> (child);
    if (widget == nullptr)
        throw std::runtime_error ("the widget \"" + id.toStdString() + "\" is not of the kind the test expects");

    return *widget;
}

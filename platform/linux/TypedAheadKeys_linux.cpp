// JUCE's X11 declarations, for the display and the event calls that JUCE loads itself.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "TypedAheadKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

void discardTypedAheadKeys()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return;

    auto* x11 = juce::X11Symbols::getInstance();
    // Fetches what the X server has sent so far, so that the checks below see every key.
    x11->xSync (display, False);

    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        const auto window = (::Window) juce::ComponentPeer::getPeer (i)->getNativeHandle();
        XEvent event;

        while (x11->xCheckWindowEvent (display, window, KeyPressMask | KeyReleaseMask, &event))
        {
        }
    }
}

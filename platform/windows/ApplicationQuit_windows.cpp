/*
 * Asks the running JUCE application to quit, as the system itself would.
 */
#include "ApplicationQuit.h"

#include <juce_gui_basics/juce_gui_basics.h>

void requestApplicationQuit()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

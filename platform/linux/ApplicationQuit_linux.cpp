#include "ApplicationQuit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/eventfd.h>
#include <unistd.h>

// The update asks for the quit inside START's click, after its notice's modal loop has run nested
// in that same turn of JUCE's Linux event loop (7.0.5). Such a turn can end as if it had done
// nothing, and the loop then waits for the next event without looking at the quit that a message
// of the turn has asked for; once asked, no message can be posted to wake it, and with no X event
// to come the program would stay. So the quit is asked for in a turn of its own, woken by a file
// descriptor that is ready from the start.
void requestApplicationQuit()
{
    const int wakeUp = eventfd (1, EFD_CLOEXEC);

    if (wakeUp < 0)
    {
        juce::JUCEApplication::getInstance()->systemRequestedQuit();
        return;
    }

    juce::LinuxEventLoop::registerFdCallback (wakeUp, [] (int fd) {
        juce::LinuxEventLoop::unregisterFdCallback (fd);
        close (fd);
        juce::JUCEApplication::getInstance()->systemRequestedQuit();
    });
}

/*
 * Takes the keyboard messages waiting for the calling thread out of its queue and dispatches none
 * of them, so those key presses reach no window.
 */
#include "TypedAheadKeys.h"

#include "WindowsHeaders.h"

void discardTypedAheadKeys()
{
    MSG message;

    // With a null window the filter covers each window of this thread, and the loop ends once no
    // key message is left.
    while (PeekMessageW (&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
    {
    }
}

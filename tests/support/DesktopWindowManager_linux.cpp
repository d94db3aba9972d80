/*
 * Plays a window manager's part over Xlib. Each function opens a display connection of its own and
 * closes it again, and does nothing where no display can be opened.
 */
#include "DesktopWindowManager.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <initializer_list>

void createWindowManagerAtoms()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    // False has the server create a name it does not know yet, instead of returning None for it.
    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (display, name, False);

    XCloseDisplay (display);
}

void activateWindow (void* nativeWindowHandle)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    // Away first, so that the window hears of the focus even where it had taken it itself.
    XSetInputFocus (display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSetInputFocus (display, (Window) reinterpret_cast<uintptr_t> (nativeWindowHandle), RevertToPointerRoot, CurrentTime);
    // Waits until the server has handled both focus requests, so they have taken effect before the
    // function returns.
    XSync (display, False);
    XCloseDisplay (display);
}

#pragma once

// What a desktop's window manager does for the program's windows, for tests on a bare virtual
// display. Kept apart from JUCE's headers, since Xlib's macros clash with its names.

// Creates the atoms that a window manager has made before any program starts. JUCE looks them
// up once, when it opens the display, and its windows take them for granted.
void createWindowManagerAtoms();

#ifdef __linux__
// Gives the X window the input focus from outside the program, as a window manager activates a
// window that opens; JUCE then learns of it as it does on a desktop. Windows' tests give the
// focus themselves.
void activateWindow (void* nativeWindowHandle);
#endif

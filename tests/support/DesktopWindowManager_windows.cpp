#include "DesktopWindowManager.h"

// Windows' desktop is part of the system and ready before any program starts: nothing to create.
void createWindowManagerAtoms() {}

#include "DesktopWindowManager.h"

// Windows' desktop is part of the system and ready before any program starts: nothing to create.
// Windows get the focus from the tests themselves, so activateWindow has no use here.
void createWindowManagerAtoms() {}

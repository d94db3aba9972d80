// The Windows program's entry, ahead of the C runtime's. Three process-wide settings must be in
// place before anything else runs:
// - DLLs load from the system folder only. The program delay-loads every DLL that is not one of
//   Windows' known DLLs, so none is looked for beside the executable, where an owner's downloads
//   (a planted version.dll, say) would otherwise be found first.
// - No "(Not Responding)" ghost window. The update blocks the message thread for its whole run,
//   and the ghost window's close button would offer to end the updater halfway through writing
//   the firmware.
// - No critical-error boxes. A query of a drive without a medium (an empty card reader slot or
//   DVD drive) then fails at once, as the boot drive lookup expects, instead of raising the modal
//   "There is no disk in the drive" box; Microsoft advises every program to set this at start-up.

#ifndef _WIN32_WINNT
 #define _WIN32_WINNT 0x0A00
#endif
#include "WindowsHeaders.h"

extern "C" int WinMainCRTStartup();

extern "C" int rx47WindowsStartup()
{
    SetDefaultDllDirectories (LOAD_LIBRARY_SEARCH_SYSTEM32);
    DisableProcessWindowsGhosting();
    SetErrorMode (GetErrorMode() | SEM_FAILCRITICALERRORS);
    return WinMainCRTStartup();
}

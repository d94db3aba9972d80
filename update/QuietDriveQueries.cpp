/*
 * Changes the error mode of the calling thread alone, so an object must be destroyed on the thread
 * that created it.
 */
#include "QuietDriveQueries.h"

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
 #include "WindowsHeaders.h"

QuietDriveQueries::QuietDriveQueries()
{
    DWORD previous = 0;
    // The flag is added to the current mode, keeping those already set.
    SetThreadErrorMode (GetThreadErrorMode() | SEM_FAILCRITICALERRORS, &previous);
    previousMode = previous;
}

QuietDriveQueries::~QuietDriveQueries()
{
    SetThreadErrorMode (previousMode, nullptr);
}
#else
QuietDriveQueries::QuietDriveQueries() = default;
QuietDriveQueries::~QuietDriveQueries() = default;
#endif

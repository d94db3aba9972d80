#pragma once

// The Windows API for the platform layer's own calls, without the min and max macros that would
// break the standard library's functions of those names.
#ifndef NOMINMAX
 #define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
 #define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>

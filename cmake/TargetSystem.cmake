# The systems the program is made for. RX47_SYSTEM names the one of this build: "windows" (the
# 64-bit program, cross-built with MinGW-w64) or "linux" (the native build); platform/windows/
# and platform/linux/ hold the files of each. This is the one switch between the systems in the build.
include_guard(GLOBAL)
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    set(RX47_SYSTEM windows)
    # The executable's icons, version block and manifest.
    enable_language(RC)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(RX47_SYSTEM linux)
else()
    message(FATAL_ERROR "VorlanRX47Updater builds for Windows and Linux only, not for ${CMAKE_SYSTEM_NAME}.")
endif()

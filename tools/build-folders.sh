# shellcheck shell=bash disable=SC2034
# Where the project's two builds go, relative to its root folder: the one place from which the
# scripts take them. Source it.
native_build=build/linux
windows_build=build/windows

/*
 * Supplies the program's entry point, which creates and runs the application class.
 */
#include "VorlanRX47UpdaterApplication.h"

START_JUCE_APPLICATION (VorlanRX47UpdaterApplication)

#pragma once

#include "UpdateEnvironment.h"

// The update's environment on the machine the program runs on.
UpdateEnvironment& getSystemEnvironment();

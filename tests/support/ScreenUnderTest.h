#pragma once

#include "RecordingPresentation.h"
#include "UpdateRig.h"

#include "ui/MainComponent.h"

// The screen in front of the update's fakes, with its notices recorded: what every test of the
// screen starts from.
struct ScreenUnderTest
{
    explicit ScreenUnderTest (const UpdateRig::SetUp& setUp = {}) : rig (setUp)
    {
        presentation.watch (screen);
    }

    UpdateRig rig;
    RecordingPresentation presentation { rig.trace };
    MainComponent screen { rig.environment, presentation };
};

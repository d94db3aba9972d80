#pragma once

#include "DriveRoot.h"

#include <optional>

// Which boot drive the update may write the image onto, and why.
struct DriveChoice
{
    std::optional<DriveRoot> drive; // nothing: no drive may be written
    juce::String reason;            // for the record, in a few words
};

#pragma once

#include "DriveRoot.h"
#include "StepLog.h"
#include "DriveQueries.h"

// The roots to scan for the boot drive, ascending by name ignoring case: every drive letter but
// network drives (a query of one whose server has gone can block for tens of seconds, and the
// boot drive is always a local USB drive) and optical drives (a disc that spins up holds each
// query for seconds), and each removable volume that no letter of this
// session shows, by its volume path. Windows gives a new drive the first letter free in the
// system's view, where the owner's mapped network drives do not count, so a share can hide
// the boot drive's letter. The log hears which letters were passed over as network or optical
// drives and which volumes were reached by their paths.
juce::Array<DriveRoot> collectDriveRoots (DriveQueries& drives, StepLog& log);

#pragma once

#include "DriveChoice.h"

// Which of the RP2040 boot drives on the machine is the instrument's. Every RP2040 board's boot
// ROM shows the same drive, so a drive counts as the instrument's only where no other board's
// can be: the image must never reach another board, which would take it, restart and look like
// the instrument having been updated.

// Before the instrument is asked for its bootloader, while it is not seen in normal mode: a boot
// drive there may be the instrument's, still in its bootloader, but only when it is the only one.
DriveChoice chooseDriveAtStart (const juce::Array<DriveRoot>& bootDrives);

// After the instrument was asked for its bootloader: only a boot drive that was not there before
// the request, and, where the system tells USB ports apart, one on the instrument's own port
// (its boot ROM shows up on the port where its normal mode was). Exactly one such drive, or none.
DriveChoice chooseDriveAfterRequest (const juce::Array<DriveRoot>& bootDrives, const juce::Array<DriveRoot>& beforeRequest,
                                     const juce::String& instrumentUsbPortPath);

// A drive's root with the USB port it is on, where the system told it, for the record.
juce::String describeDrive (const DriveRoot& drive);

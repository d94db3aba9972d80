#pragma once

#include "BootRomVolume_linux.h"
#include "CommandRunner.h"
#include "MountTable.h"
#include "StepLog.h"

// Has udisks2 mount the boot ROM's drive where the desktop leaves new drives unmounted (KDE
// Plasma and Xfce do by default), as a file manager does for the person at the screen: without
// root or a password, at the place where desktops mount drives, where the lookup then finds it.
class BootDriveMounter
{
public:
    BootDriveMounter (CommandRunner& runnerToUse, juce::File udisksctlToUse);

    // Asks once for each volume that none of the given mounts holds, each time it appears; notes
    // what udisksctl answered. Without udisksctl nothing is mounted, and the note says so.
    void mountUnmounted (const juce::Array<BootRomVolume>& volumes, const juce::Array<Mount>& mounts, StepLog& log);

    // udisksctl answers within a second; one that hangs on a wedged system bus is ended.
    static constexpr int timeLimitMs = 10000;

private:
    CommandRunner& runner;
    const juce::File udisksctl;
    juce::StringArray asked; // the volumes asked for, while they are there
    std::unique_ptr<juce::ChildProcess> childProcess;

    void mount (const BootRomVolume& volume, StepLog& log);

    JUCE_DECLARE_NON_COPYABLE (BootDriveMounter)
};

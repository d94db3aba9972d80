#pragma once

#include "BootRomVolume.h"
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

    // Has udisks2 mount each volume that none of the given mounts holds: first at the look after
    // the one where it showed unmounted, so that a desktop that mounts by itself gets its chance,
    // then again at each look until udisks2 has mounted it. udisks2 knows a new partition only
    // some time after the kernel shows it, and until then answers that it has no such object.
    // Notes each answer. Without udisksctl, or when it hangs, it is not asked again.
    void mountUnmounted (const juce::Array<BootRomVolume>& volumes, const juce::Array<Mount>& mounts, StepLog& log);

    // udisksctl answers within a second; one that hangs on a wedged system bus is ended.
    static constexpr int timeLimitMs = 10000;

private:
    CommandRunner& runner;
    const juce::File udisksctl;
    // Of the volumes that are there: those seen unmounted at an earlier look, and those that
    // need no more asking (mounted by udisks2, or no udisks2 to ask).
    juce::StringArray seenUnmounted, settled;

    enum class Answer
    {
        mounted,
        refused,
        none
    };

    Answer mount (const BootRomVolume& volume, StepLog& log);

    JUCE_DECLARE_NON_COPYABLE (BootDriveMounter)
};

/*
 * Takes each unmounted boot ROM volume through two stages that are remembered between calls: noted
 * at one look, handed to udisksctl at a later one. The answer from mount then decides whether the
 * volume is settled or asked for again at the next look.
 */
#include "BootDriveMounter.h"

#include "NotedCommand.h"

namespace
{
    // Name and number together, such as "sda1 8:1", so that a name that comes back under another
    // number counts as a new volume.
    juce::String keyOf (const BootRomVolume& volume)
    {
        return volume.name + " " + juce::String (volume.major) + ":" + juce::String (volume.minor);
    }

    bool isMounted (const BootRomVolume& volume, const juce::Array<Mount>& mounts)
    {
        for (const auto& mount : mounts)
            if (mount.major == volume.major && mount.minor == volume.minor)
                return true;

        return false;
    }
}

BootDriveMounter::BootDriveMounter (CommandRunner& runnerToUse, juce::File udisksctlToUse)
    : runner (runnerToUse), udisksctl (std::move (udisksctlToUse))
{
}

void BootDriveMounter::mountUnmounted (const juce::Array<BootRomVolume>& volumes, const juce::Array<Mount>& mounts, StepLog& log)
{
    // A volume that has gone starts afresh when it comes back.
    juce::StringArray present;
    for (const auto& volume : volumes)
        present.add (keyOf (volume));

    seenUnmounted.strings.removeIf ([&present] (const juce::String& key) { return ! present.contains (key); });
    settled.strings.removeIf ([&present] (const juce::String& key) { return ! present.contains (key); });

    for (const auto& volume : volumes)
    {
        const auto key = keyOf (volume);

        // A settled volume stays skipped even when it is unmounted again later; only its absence
        // at some look clears it.
        if (isMounted (volume, mounts) || settled.contains (key))
            continue;

        if (! seenUnmounted.contains (key))
        {
            seenUnmounted.add (key);
            log.note ("/dev/" + volume.name + " on USB port " + volume.usbPortPath + " is not mounted yet");
            continue;
        }

        // Answer::none settles the volume as well, so a missing or hanging udisksctl is tried once
        // for it and not at each look.
        if (mount (volume, log) != Answer::refused)
            settled.add (key);
    }
}

BootDriveMounter::Answer BootDriveMounter::mount (const BootRomVolume& volume, StepLog& log)
{
    const auto device = "/dev/" + volume.name;

    if (! udisksctl.existsAsFile())
    {
        log.note (device + " on USB port " + volume.usbPortPath + " is not mounted, and there is no " + udisksctl.getFullPathName()
                  + " to mount it");
        return Answer::none;
    }

    const auto commandLine = udisksctl.getFullPathName() + " mount -b " + device + " --no-user-interaction";
    const auto result = runNotedCommand (runner, commandLine, CommandOutput::withErrors, timeLimitMs, log);
    noteWhatItSaid ("udisksctl", result, log);

    // Checked first, because the exit code means something only for a command that ended by
    // itself.
    if (! result.hasExited())
        return Answer::none;

    return result.exitCode == 0 ? Answer::mounted : Answer::refused;
}

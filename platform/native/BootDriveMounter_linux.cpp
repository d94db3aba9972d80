/*
 * Runs udisksctl for boot ROM volumes that are present but not mounted, one request per
 * appearance. mountUnmounted first cuts the remembered requests down to the volumes still present,
 * then hands each new unmounted one to mount, which runs the command under a time limit and logs
 * the outcome. The memory lasts between calls, so a volume's going is noticed only if a call is
 * made while it is away.
 */
#include "BootDriveMounter_linux.h"

namespace
{
    // Name and device numbers together, such as "sdb1 8:17", so the same name with other numbers
    // counts as a new volume.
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
    // A volume that has gone is asked for again when it comes back.
    juce::StringArray stillThere;
    for (const auto& volume : volumes)
        if (asked.contains (keyOf (volume)))
            stillThere.add (keyOf (volume));

    asked = stillThere;

    for (const auto& volume : volumes)
    {
        if (isMounted (volume, mounts) || asked.contains (keyOf (volume)))
            continue;

        // Remembered before the attempt, so a mount that fails is not tried again on every call
        // while the volume stays.
        asked.add (keyOf (volume));
        mount (volume, log);
    }
}

void BootDriveMounter::mount (const BootRomVolume& volume, StepLog& log)
{
    const auto device = "/dev/" + volume.name;

    if (! udisksctl.existsAsFile())
    {
        log.note (device + " on USB port " + volume.usbPortPath + " is not mounted, and there is no " + udisksctl.getFullPathName()
                  + " to mount it");
        return;
    }

    const auto commandLine = udisksctl.getFullPathName() + " mount -b " + device + " --no-user-interaction";
    // Each command gets a fresh process object, which replaces the one of the command before.
    childProcess = std::make_unique<juce::ChildProcess>();
    const auto startedAt = log.getElapsedMs();

    if (! runner.startWithErrors (*childProcess, commandLine))
    {
        log.note (commandLine + ": could not be started");
        return;
    }

    const auto output = runner.readAllOutput (*childProcess, timeLimitMs);
    const auto took = juce::String (log.getElapsedMs() - startedAt) + " ms";

    if (! output.has_value())
    {
        log.note (commandLine + ": still running at the time limit, ended after " + took);
        return;
    }

    log.note (commandLine + ": exit code " + juce::String (runner.getExitCode (*childProcess)) + " after " + took);
    log.note ("udisksctl said: " + (output->trim().isEmpty() ? juce::String ("nothing") : "\n" + output->trim()));
}

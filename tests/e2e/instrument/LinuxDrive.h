#pragma once

#include "EventLog.h"
#include "HostView.h"
#include "LoopDisk.h"
#include "Options.h"

#include <memory>

// The drive as Linux desktops and their users show a USB drive: the boot ROM's disk on loop
// devices with its sysfs entries, as the kernel shows a real USB drive. Who mounts it:
// - a desktop that mounts new drives (GNOME) at a place such as /media/<user>/RPI-RP2, whose
//   folder it makes on mounting and removes when the drive goes;
// - a person, by hand, at a folder that stays; the mount stays too, dead, once the disk has gone,
//   as neither the kernel nor systemd unmounts it;
// - the same person once, and nobody after that;
// - nobody (KDE Plasma, Xfce): the disk stays unmounted unless the updater has udisks2 mount
//   it, and what udisks2 mounted goes with the disk, folder and all.
// A person may mount it by hand at a second place besides the desktop's: one device, two mounts.
// Needs a private mount namespace and the right to mount in it.
class LinuxDrive final : public HostDrive
{
public:
    struct Mounting
    {
        std::filesystem::path at;
        MountedBy by = MountedBy::desktop;
        bool readOnly = false;        // mounted read-only, as a drive with a damaged file system
        std::filesystem::path alsoAt; // a second mount of the same device, by hand, if any
        LoopDisk::Place place;        // where the disk shows
    };

    LinuxDrive (Mounting mounting, std::filesystem::path staging, const EventLog& events);

    void removeLeftovers() override;
    std::filesystem::path prepare() override;
    bool show() override;
    void hide() override;
    // The kernel's calls alone, no process started: nothing worth starting earlier for.
    int showTakesMs() const override { return 0; }

private:
    Mounting mounting;
    std::filesystem::path staging;
    const EventLog& events;
    std::unique_ptr<LoopDisk> disk;

    bool fail (const std::string& what);
    void unmountWhatUdisksMounted();
};

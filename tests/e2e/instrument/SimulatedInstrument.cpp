// Plays the instrument for the updater: a USB serial port that restarts into a UF2 bootloader
// when opened at 1200 baud, the bootloader's drive, and the bootloader taking a written image
// and restarting. Under Wine, on the prefix named by WINEPREFIX, the port is a pseudo-terminal
// linked as COMn and listed by the pnputil stand-in while the state file says "connected", and
// the drive a folder that Wine's mount manager maps to a removable drive letter. For the Linux
// program, in a mount namespace of the test's own, the port is the tty that --port names (the
// Linux run gives ttyACM1: its ttyACM0 is another maker's device) with its sysfs entries at the
// USB port --usb-port names, and the drive the boot ROM's disk on loop devices at the same USB
// port, mounted where a desktop or a person would mount it, or by nobody. The line codings that
// the Linux host's driver would send it come from line-coding-tap, on the datagram socket
// line-coding.sock in the work folder. Every event goes to events.log in the work folder, one
// line each: "<Unix time in ms> <what happened>".
//
//   simulated-instrument [options] <work folder> <reference .uf2>
//     --fault none|ignore-request|ignore-first-request|late-drive|drive-stays|absent|already-boot|read-only-drive
//     --helper <wine-drive.exe>   the drive-letter helper, run with $WINE (default wine64)
//     --port COM5 (a tty's name on Linux, such as ttyACM1)  --drive E  --serial <text>
//     --host linux  --drive-at /media/<user>/RPI-RP2 | --hand-mounted-at <folder>
//                   | --hand-mounted-once-at <folder> | --unmounted yes
//                   --also-mounted-at <folder>  --usb-port 1-2
//     --boot-delay-ms N  --late-delay-ms N  --remove-delay-ms N  --return-delay-ms N

#include "Instrument.h"
#include "LinuxDrive.h"
#include "LinuxPort.h"
#include "Text.h"
#include "WineDrive.h"
#include "WinePort.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sys/signalfd.h>

namespace fs = std::filesystem;

namespace
{
    fs::path wineDosDevices()
    {
        const char* prefix = std::getenv ("WINEPREFIX");
        if (prefix == nullptr || ! fs::is_directory (fs::path (prefix) / "dosdevices"))
            throw std::runtime_error ("WINEPREFIX must name a Wine prefix");

        return fs::path (prefix) / "dosdevices";
    }

    // Termination signals arrive on a descriptor of the loop, so that it can clean up first.
    int stopSignals()
    {
        sigset_t signals;
        sigemptyset (&signals);
        sigaddset (&signals, SIGTERM);
        sigaddset (&signals, SIGINT);
        sigaddset (&signals, SIGHUP);
        sigprocmask (SIG_BLOCK, &signals, nullptr);
        std::signal (SIGPIPE, SIG_IGN);
        return signalfd (-1, &signals, SFD_CLOEXEC);
    }
}

int main (int argc, char** argv)
{
    const auto options = parseOptions (argc, argv);

    std::ifstream in (options.reference, std::ios::binary);
    const std::vector<std::uint8_t> referenceBytes { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    auto reference = uf2::readFirmware (referenceBytes);
    if (! reference.ok())
    {
        std::cerr << "simulated-instrument: reference " << options.reference << ": " << reference.fault << "\n";
        return 2;
    }

    const int signalFd = stopSignals();

    try
    {
        fs::create_directories (options.work);
        EventLog events (options.work / "events.log");
        std::unique_ptr<HostPort> port;
        std::unique_ptr<HostDrive> bootDrive;
        std::unique_ptr<LineCodings> lineCodings;

        if (options.host == Host::linuxDesktop)
        {
            port = std::make_unique<LinuxPort> ("/dev", "/sys", options.port, options.serial, options.usbPort);
            bootDrive = std::make_unique<LinuxDrive> (LinuxDrive::Mounting { options.driveAt, options.mountedBy,
                                                                             options.fault == Fault::readOnlyDrive, options.alsoMountedAt,
                                                                             LoopDisk::Place { "/dev", "/sys", options.usbPort, options.serial } },
                                                      options.work / "drive", events);
            lineCodings = std::make_unique<LineCodings> (options.work / "line-coding.sock");
        }
        else
        {
            const auto dosdevices = wineDosDevices();
            port = std::make_unique<WinePort> (dosdevices, options.port, options.serial, options.work / "state");
            bootDrive = std::make_unique<WineDrive> (dosdevices, options.drive, options.work / ("drive-" + lower (std::string (1, options.drive))),
                                                     WineDrive::Helper { options.wine, options.helper, options.work / "helper.log" }, events);
        }

        Instrument instrument (options, events, *port, *bootDrive, std::move (reference.flash), referenceBytes.size(), lineCodings.get());
        instrument.run (signalFd);
        return 0;
    }
    catch (const std::exception& e)
    {
        std::cerr << "simulated-instrument: " << e.what() << "\n";
        return 1;
    }
}

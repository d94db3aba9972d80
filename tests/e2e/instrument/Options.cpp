/*
 * Turns the command line into an Options value, starting from the struct's defaults and
 * overwriting them as options come. Each option takes one value, and a repeated option keeps its
 * last. Input that does not parse ends in usage(), which prints the problem and exits with status
 * 2, so parseOptions() returns only when the whole line was accepted.
 */
#include "Options.h"

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    struct FaultName
    {
        Fault fault;
        const char* name;
    };

    // Serves the parser, the usage text and nameOf() alike: a Fault without an entry here cannot
    // be chosen with --fault and is named "?".
    const FaultName faultNames[] = {
        { Fault::none, "none" },
        { Fault::ignoreRequest, "ignore-request" },
        { Fault::ignoreFirstRequest, "ignore-first-request" },
        { Fault::lateDrive, "late-drive" },
        { Fault::driveStays, "drive-stays" },
        { Fault::absent, "absent" },
        { Fault::alreadyBoot, "already-boot" },
        { Fault::readOnlyDrive, "read-only-drive" },
    };

    std::string faultChoices()
    {
        std::string choices;
        for (const auto& entry : faultNames)
            choices += (choices.empty() ? "" : "|") + std::string (entry.name);
        return choices;
    }

    [[noreturn]] void usage (const std::string& problem)
    {
        // clang-format off
        std::cerr << "simulated-instrument: " << problem << "\n"
                     "usage: simulated-instrument [--fault " << faultChoices() << "]\n"
                     "         [--helper wine-drive.exe] [--port COM5] [--drive E] [--serial text]\n"
                     "         [--host linux [--drive-at /media/<user>/RPI-RP2 | --hand-mounted-at /mnt/pico\n"
                     "                        | --hand-mounted-once-at /mnt/pico | --unmounted yes]\n"
                     "                        [--also-mounted-at /mnt/pico] [--usb-port 1-2]]\n"
                     "         [--boot-delay-ms N] [--late-delay-ms N] [--remove-delay-ms N] [--return-delay-ms N]\n"
                     "         <work folder> <reference .uf2>\n";
        // clang-format on
        std::exit (2);
    }

    Fault faultNamed (const std::string& name)
    {
        for (const auto& entry : faultNames)
            if (name == entry.name)
                return entry.fault;

        usage ("unknown fault " + name);
    }
}

const char* nameOf (Fault fault)
{
    for (const auto& entry : faultNames)
        if (entry.fault == fault)
            return entry.name;

    return "?";
}

Options parseOptions (int argc, char** argv)
{
    Options options;
    std::vector<std::string> positional;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];

        // Only a leading "--" marks an option, so "-x" counts as a positional argument.
        if (arg.rfind ("--", 0) != 0)
        {
            positional.push_back (arg);
            continue;
        }

        if (i + 1 >= argc)
            usage (arg + " needs a value");

        // The next argument is taken whatever it looks like: in "--fault --port COM5" the value is
        // "--port", which is then refused as an unknown fault.
        const std::string value = argv[++i];
        const auto number = [&] {
            char* end = nullptr;
            const long n = std::strtol (value.c_str(), &end, 10);
            // strtol stops at the first character it cannot use, so "250ms" leaves end at the "m"
            // and is refused. An empty value would read as 0 with end at the terminator, hence its
            // own test.
            if (value.empty() || *end != 0 || n < 0 || n > 60000)
                usage (arg + " takes milliseconds, 0 to 60000");
            return static_cast<int> (n);
        };

        // A value that fails a condition in this chain falls through to the last branch: "--drive
        // EF" and "--unmounted no" are reported as unknown options.
        if (arg == "--fault") options.fault = faultNamed (value);
        else if (arg == "--helper") options.helper = value;
        else if (arg == "--port") options.port = value;
        else if (arg == "--serial") options.serial = value;
        else if (arg == "--host" && (value == "wine" || value == "linux"))
            options.host = value == "linux" ? Host::linuxDesktop : Host::wine;
        else if (arg == "--drive-at" || arg == "--hand-mounted-at" || arg == "--hand-mounted-once-at")
        {
            // These three options set place and mounter together, so the last one given wins;
            // --unmounted changes the mounter alone.
            options.driveAt = value;
            options.mountedBy = arg == "--drive-at" ? MountedBy::desktop : arg == "--hand-mounted-at" ? MountedBy::hand
                                                                                                      : MountedBy::handOnce;
        }
        else if (arg == "--unmounted" && value == "yes") options.mountedBy = MountedBy::nobody;
        else if (arg == "--also-mounted-at") options.alsoMountedAt = value;
        else if (arg == "--usb-port" && ! value.empty() && value.find_first_not_of ("0123456789-.") == std::string::npos)
            options.usbPort = value;
        else if (arg == "--drive" && value.size() == 1 && std::isalpha (static_cast<unsigned char> (value[0])))
            options.drive = static_cast<char> (std::toupper (static_cast<unsigned char> (value[0])));
        else if (arg == "--boot-delay-ms") options.bootDelayMs = number();
        else if (arg == "--late-delay-ms") options.lateDelayMs = number();
        else if (arg == "--remove-delay-ms") options.removeDelayMs = number();
        else if (arg == "--return-delay-ms") options.returnDelayMs = number();
        else usage ("unknown option " + arg + " " + value);
    }

    if (positional.size() != 2)
        usage ("expected a work folder and a reference image");

    // Absolute, so that paths built from it still hold if the current folder changes.
    options.work = fs::absolute (positional[0]).lexically_normal();
    options.reference = positional[1];

    const char* wine = std::getenv ("WINE");
    // A WINE variable that is set but empty counts as unset.
    options.wine = wine != nullptr && *wine != 0 ? wine : "/usr/lib/wine/wine64";

    // Looked for beside this program, going by argv[0]: build/simulated-instrument gives
    // build/wine-drive.exe.
    if (options.helper.empty())
        options.helper = (fs::path (argv[0]).parent_path() / "wine-drive.exe").string();

    return options;
}

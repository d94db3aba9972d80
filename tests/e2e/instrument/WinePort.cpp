/*
 * Presents a serial port to Wine as a link in dosdevices, and records in a state file whether it
 * is connected. Showing makes the link before the state says "connected"; hiding removes it before
 * the state says "absent".
 */
#include "WinePort.h"

#include "Text.h"

#include <fstream>

namespace fs = std::filesystem;

WinePort::WinePort (const fs::path& dosdevices, const std::string& portName, std::string serialNumber, fs::path stateFile)
    : name (portName),
      serial (std::move (serialNumber)),
      link (dosdevices / lower (portName)),
      state (std::move (stateFile))
{
}

void WinePort::removeLeftovers()
{
    std::error_code ignored;
    if (fs::is_symlink (link, ignored))
        fs::remove (link, ignored);
}

void WinePort::show (const std::string& devicePath)
{
    // Made while the server runs: the mount manager recreates comN links only at start-up.
    const auto temporary = link.string() + ".new";
    std::error_code ignored;
    // A ".new" link left by an interrupted run would make create_symlink throw.
    fs::remove (temporary, ignored);
    fs::create_symlink (devicePath, temporary);
    // The rename replaces an old link in one step, so the name never goes missing in between.
    fs::rename (temporary, link);

    writeState (true);
}

void WinePort::hide()
{
    std::error_code ignored;
    fs::remove (link, ignored);
    writeState (false);
}

void WinePort::writeState (bool connected)
{
    const auto temporary = state.string() + ".new";
    {
        std::ofstream out (temporary, std::ios::trunc);
        if (connected)
            out << "connected " << name << " " << serial << "\n";
        else
            out << "absent\n";
    }
    fs::rename (temporary, state);
}

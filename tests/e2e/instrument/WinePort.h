#pragma once

#include "HostView.h"

// The port as COMn of a Wine prefix: dosdevices/comN links to the line's device, and the state
// file that the pnputil stand-in reads lists the instrument while it is connected.
class WinePort final : public HostPort
{
public:
    WinePort (const std::filesystem::path& dosdevices, const std::string& portName,
              std::string serialNumber, std::filesystem::path stateFile);

    void removeLeftovers() override;
    void show (const std::string& devicePath) override;
    void hide() override;

private:
    std::string name, serial;
    std::filesystem::path link, state;

    void writeState (bool connected);
};

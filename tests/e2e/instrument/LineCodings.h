#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The line codings that a Linux host's cdc-acm driver sends the instrument: one for each setting
// of its tty whose speed differs from the last one sent, each on its own, in order. The program's
// settings come from line-coding-tap, one datagram "<tty> <baud>" each, on the socket made here.
// A ttyACM keeps its settings between opens, and the driver sent 9600 baud when the device
// appeared.
class LineCodings
{
public:
    explicit LineCodings (std::filesystem::path socketPath);
    ~LineCodings();

    LineCodings (const LineCodings&) = delete;
    LineCodings& operator= (const LineCodings&) = delete;

    int fd() const { return socket; }

    // The device enumerated anew, on the given tty: the driver's first line coding is 9600 baud.
    void deviceAppeared (const std::string& ttyPath);

    // The speeds of the line codings sent to the device since the last call, in order; settings
    // of other ttys, and those of a device that has gone, reach it not.
    std::vector<int> take (bool deviceThere);

private:
    std::filesystem::path path;
    int socket = -1;
    std::string tty;
    int lastSent = 9600;
};

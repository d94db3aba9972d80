#pragma once

#include <string>
#include <termios.h>

// The instrument's USB serial line: a pseudo-terminal whose slave end the host opens as the
// port. The instrument watches the line coding for the 1200-baud request to restart.
class SerialLine
{
public:
    ~SerialLine() { close(); }

    // Opens the line at 9600 8N1, as a CDC device starts, and gives the slave's path.
    std::string open();
    void close();

    bool isOpen() const { return master >= 0; }
    int fd() const { return master; }
    const std::string& ttyPath() const { return slavePath; }

    // Reads away what the host wrote; true on a hang-up, which only comes after letGo().
    bool drain (short revents);

    // True once each time the host has set the line to 1200 baud, as the line reads when the
    // instrument looks: a Windows host's driver sends every setting to the device.
    bool speedBecame1200();

    // Back to 9600 baud: the speed outlives the host's handle, and on a Windows host, whose
    // driver sends the device every setting, the next request must be a change again.
    void resetSpeed();

    // Lets go of the slave end, so that the host closing the port reaches the master as a hang-up.
    void letGo();

private:
    int master = -1, slave = -1;
    std::string slavePath;
    speed_t lastSpeed = B0;
};

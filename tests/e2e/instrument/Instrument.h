#pragma once

#include "EventLog.h"
#include "HostView.h"
#include "ImageIntake.h"
#include "LineCodings.h"
#include "Options.h"
#include "SerialLine.h"
#include "Timers.h"

#include <chrono>

// The instrument's states and their timing: in normal mode its serial line is shown as the
// port; asked for 1200 baud it lets go of the line and, once the host has closed it, restarts
// into its bootloader, whose drive shows after a delay; a verified image makes it remove the
// drive and come back in normal mode. How the port and the drive reach the host is up to the
// HostPort and HostDrive it is given. The 1200 baud comes as the host's driver sends it: on
// Linux the line codings given (only a change of speed is sent), under Wine every setting of
// the line.
class Instrument
{
public:
    Instrument (const Options& options, const EventLog& events, HostPort& port, HostDrive& drive,
                uf2::Flash reference, std::size_t referenceSize, LineCodings* lineCodings);

    // Plays the instrument until a signal arrives on signalFd, then leaves nothing behind.
    void run (int signalFd);

private:
    enum class Line
    {
        none,
        open,
        closing
    };

    const Options& options;
    const EventLog& events;
    HostPort& port;
    HostDrive& drive;
    LineCodings* codings;
    ImageIntake intake;
    SerialLine line;
    Timers timers;

    Line lineState = Line::none;
    std::chrono::steady_clock::time_point closingSince;
    bool driveShown = false, stopping = false, ignoredOnce = false;

    void enterNormalMode();
    void dropPort (const std::string& how);
    void checkSpeed();
    bool requestArrived();
    void showDrive();
    void removeDrive();
    bool takeImage();
    void step (int signalFd);
    void shutDown();
};

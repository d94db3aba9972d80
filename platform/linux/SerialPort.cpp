#include "SerialPort.h"

#include "InstrumentConstants.h"
#include "UsbDevice.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

InstrumentTty findInstrumentTty (const juce::File& sysfsRoot)
{
    const auto root = resolveLinks (sysfsRoot);
    auto ttys = root.getChildFile ("class/tty").findChildFiles (juce::File::findDirectories | juce::File::findFiles, false);

    // Ask in a fixed order, so that the same port wins every time.
    ttys.sort();

    for (const auto& tty : ttys)
    {
        // A tty's "device" link leads to its USB interface, below the USB device.
        const auto device = resolveLinks (tty.getChildFile ("device"));
        const auto usb = device == juce::File() ? std::nullopt : findUsbDeviceOf (device, root);

        if (usb.has_value() && usb->hasIds (instrument::usbVendorId, instrument::usbProductId))
            return { "/dev/" + tty.getFileName(), usb->portPath };
    }

    return {};
}

namespace
{
    // termios names each speed by a constant of its own; the build stops if the instrument's
    // contract asks for another one.
    constexpr speed_t bootRequestSpeed = B1200;
    static_assert (instrument::bootRequestBaudRate == 1200, "bootRequestSpeed must name the boot request speed");

    // The cdc-acm driver sends the device a line coding only when it differs from the last one it
    // sent, and a ttyACM keeps its settings between opens: after a request that the instrument
    // did not act on, a second open at 1200 baud would send nothing. Another speed first makes
    // the 1200 baud a change again on every try.
    constexpr speed_t speedBeforeRequest = B9600;

    bool setSpeed (int fd, termios& settings, speed_t speed)
    {
        return cfsetispeed (&settings, speed) == 0 && cfsetospeed (&settings, speed) == 0 && tcsetattr (fd, TCSANOW, &settings) == 0;
    }
}

juce::Result touchPortAtBootRequestSpeed (const juce::String& devicePath)
{
    const int fd = open (devicePath.toRawUTF8(), O_RDWR | O_NOCTTY | O_NONBLOCK);

    if (fd < 0)
        return juce::Result::fail ("cannot open " + devicePath + ": " + juce::String (strerror (errno)));

    termios settings {};
    bool applied = tcgetattr (fd, &settings) == 0;

    if (applied)
    {
        cfmakeraw (&settings);
        settings.c_cflag &= (tcflag_t) ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
        settings.c_cflag |= CS8 | CLOCAL | CREAD;
        applied = setSpeed (fd, settings, speedBeforeRequest) && setSpeed (fd, settings, bootRequestSpeed);
    }

    const auto result = applied ? juce::Result::ok()
                                : juce::Result::fail ("cannot set " + devicePath + " to " + juce::String (instrument::bootRequestBaudRate) + " baud: " + juce::String (strerror (errno)));
    close (fd);
    return result;
}

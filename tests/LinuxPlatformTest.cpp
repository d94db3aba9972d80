#include "platform/native/SerialPort_linux.h"

#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace
{
    // A small sysfs: each tty's "device" link leads to a USB interface whose parent folder,
    // the USB device, carries the vendor and product IDs.
    class SysfsTree : public testing::Test
    {
    protected:
        TemporaryFolder sys;

        void addUsbTty (const juce::String& tty, const juce::String& usbDevice, const juce::String& vendor, const juce::String& product)
        {
            const auto device = sys / ("devices/pci0000:00/usb1/" + usbDevice);
            const auto interface = device.getChildFile (usbDevice + ":1.0");
            interface.getChildFile ("tty/" + tty).createDirectory();
            device.getChildFile ("idVendor").replaceWithText (vendor + "\n");
            device.getChildFile ("idProduct").replaceWithText (product + "\n");

            (sys / "class/tty").createDirectory();
            interface.getChildFile ("tty/" + tty).createSymbolicLink (sys / ("class/tty/" + tty), true);
            interface.createSymbolicLink (interface.getChildFile ("tty/" + tty + "/device"), true);
        }

        void addVirtualTty (const juce::String& tty)
        {
            const auto virtualTty = sys / ("devices/virtual/tty/" + tty);
            virtualTty.createDirectory();
            (sys / "class/tty").createDirectory();
            virtualTty.createSymbolicLink (sys / ("class/tty/" + tty), true);
        }
    };

    TEST_F (SysfsTree, FindsTheInstrumentsTtyAmongOtherSerialDevices)
    {
        addVirtualTty ("tty0");
        addUsbTty ("ttyACM0", "1-1", "2e8a", "000a"); // another USB serial device
        addUsbTty ("ttyUSB0", "1-2", "0403", "6001");
        addUsbTty ("ttyACM1", "1-3", "16d0", "13A1");

        EXPECT_EQ (findInstrumentTty (sys.get()), "/dev/ttyACM1");
    }

    TEST_F (SysfsTree, GivesNothingWithoutTheInstrument)
    {
        addVirtualTty ("ttyS0");
        addUsbTty ("ttyACM0", "1-1", "16d0", "0001"); // the maker's other product

        EXPECT_EQ (findInstrumentTty (sys.get()), "");
        EXPECT_EQ (findInstrumentTty (sys / "missing"), "");
    }

    TEST (SerialTouch, SetsThePortTo1200Baud8N1)
    {
        int controller = -1, port = -1;
        char portName[256] = {};
        ASSERT_EQ (openpty (&controller, &port, portName, nullptr, nullptr), 0);

        termios before {};
        ASSERT_EQ (tcgetattr (port, &before), 0);
        cfsetospeed (&before, B115200);
        cfsetispeed (&before, B115200);
        before.c_cflag |= PARENB | CSTOPB;
        ASSERT_EQ (tcsetattr (port, TCSANOW, &before), 0);

        EXPECT_TRUE (touchPortAtBootRequestSpeed (portName));

        termios after {};
        ASSERT_EQ (tcgetattr (port, &after), 0);
        EXPECT_EQ (cfgetospeed (&after), (speed_t) B1200);
        EXPECT_EQ (after.c_cflag & CSIZE, (tcflag_t) CS8);
        EXPECT_EQ (after.c_cflag & PARENB, 0u);
        EXPECT_EQ (after.c_cflag & CSTOPB, 0u);

        close (port);
        close (controller);
    }

    TEST (SerialTouch, FailsForAPortThatCannotBeOpened)
    {
        EXPECT_FALSE (touchPortAtBootRequestSpeed ("/dev/nonexistent-ttyACM9"));
        EXPECT_FALSE (touchPortAtBootRequestSpeed ("/dev/null")); // opens, but is no terminal
    }
}

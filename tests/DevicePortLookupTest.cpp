/*
 * Checks two searches through the text of a device listing: findDevicePort, which gives the
 * instrument's COM port, and findDeviceBlocks, which gives the lines that belong to the
 * instrument. Short made-up listings go through one parameterised test, a row for each rule of the
 * port search. The later tests put one long listing of four devices through both searches, then a
 * copy with the instrument's ID changed, where both must find nothing.
 */
#include "update/DevicePortLookup.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

namespace
{
    // Looked for anywhere in a line and without regard to case: the rows find it inside a longer
    // instance ID and in lower case.
    const juce::String instrumentId = "VID_16D0&PID_13A1";

    struct Listing
    {
        const char* what;
        // Lines may end in LF, CR or CR LF. CR LF has to count as one break: taken as two, it
        // would put a blank line after the identity line, which closes the block, and the port
        // below would be lost.
        juce::String listing;
        juce::String deviceId;
        // Without the parentheses and outer white space, in the listing's own case: "(COM 7 )"
        // gives "COM 7" and "(com7)" gives "com7". Empty means that no port was found.
        juce::String expectedPort;
    };

    class FindDevicePort : public testing::TestWithParam<Listing>
    {};

    // A line with the identity opens a block and a blank line closes it. The lines between that
    // lack the identity are searched for "(COM" and the next ")" after it. "(COM8" has no close,
    // so the search goes on and "(COM9)" on the next line gives COM9; in "x) (COM4" the ")" stands
    // too early, and the result is empty.
    TEST_P (FindDevicePort, TakesThePortFromTheInstrumentsBlock)
    {
        const auto& c = GetParam();
        EXPECT_EQ (findDevicePort (c.listing, c.deviceId), c.expectedPort) << c.what;
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Cases, FindDevicePort, testing::Values (
        Listing { "empty listing", "", instrumentId, "" },
        Listing { "plain block", "USB\\VID_16D0&PID_13A1\\1\nName: USB Serial Device (COM5)\n", instrumentId, "COM5" },
        Listing { "empty identity matches every line, so no line is searched",
                  "x\nUSB Serial Device (COM5)\n", "", "" },
        Listing { "identity line itself is not searched", "VID_16D0&PID_13A1 (COM3)\n(COM4)\n", instrumentId, "COM4" },
        Listing { "port only on the identity line", "VID_16D0&PID_13A1 (COM3)\nother\n", instrumentId, "" },
        Listing { "identity in lower case", "usb\\vid_16d0&pid_13a1\\1\n(COM5)\n", instrumentId, "COM5" },
        Listing { "port keeps the listing's case", "VID_16D0&PID_13A1\n(com7)\n", instrumentId, "com7" },
        Listing { "(COM without ) keeps the block open", "VID_16D0&PID_13A1\n(COM8\n(COM9)\n", instrumentId, "COM9" },
        Listing { "blank line closes the block", "VID_16D0&PID_13A1\n\n(COM6)\n", instrumentId, "" },
        Listing { "white-space line closes the block", "VID_16D0&PID_13A1\n \t \n(COM6)\n", instrumentId, "" },
        Listing { "second block supplies the port", "VID_16D0&PID_13A1\nnone\n\nVID_16D0&PID_13A1\nx\n(COM9)\n", instrumentId, "COM9" },
        Listing { "first of two ports wins", "VID_16D0&PID_13A1\n(COM2)\n\nVID_16D0&PID_13A1\n(COM9)\n", instrumentId, "COM2" },
        Listing { "repeated identity keeps the block open", "VID_16D0&PID_13A1\nVID_16D0&PID_13A1 (COM1)\n(COM3)\n", instrumentId, "COM3" },
        Listing { "CR LF", "VID_16D0&PID_13A1\r\nName (COM5)\r\n", instrumentId, "COM5" },
        Listing { "CR alone", "VID_16D0&PID_13A1\rName (COM5)\r", instrumentId, "COM5" },
        Listing { "CR LF is one break, not a blank line", "VID_16D0&PID_13A1\r\n\r\n(COM5)\r\n", instrumentId, "" },
        Listing { "(COM) gives COM", "VID_16D0&PID_13A1\n(COM)\n", instrumentId, "COM" },
        Listing { "only outer white space goes", "VID_16D0&PID_13A1\n(COM 7 )\n", instrumentId, "COM 7" },
        Listing { "first ) after (COM ends the name", "VID_16D0&PID_13A1\n(COM5) (x)\n", instrumentId, "COM5" },
        Listing { ") before (COM is not a close", "VID_16D0&PID_13A1\nx) (COM4\n", instrumentId, "" },
        Listing { "port of another device is not taken", "USB\\VID_1234&PID_0001\n(COM1)\n\nVID_16D0&PID_13A1\n(COM5)\n", instrumentId, "COM5" }),
        rowNameFrom (&Listing::what));
    // clang-format on

    // "pnputil /enum-devices /connected" on Windows 10 and 11: one block per device, blank
    // lines between them, the instance ID first and the friendly name with the port later.
    const char* const realisticListing =
        "Microsoft PnP Utility\r\n"
        "\r\n"
        "Instance ID:                USB\\VID_046D&PID_C52B\\5&2B3C1A9D&0&2\r\n"
        "Device Description:         USB Composite Device\r\n"
        "Class Name:                 USB\r\n"
        "Class GUID:                 {36fc9e60-c465-11cf-8056-444553540000}\r\n"
        "Manufacturer Name:          (Standard USB Host Controller)\r\n"
        "Status:                     Started\r\n"
        "Driver Name:                usb.inf\r\n"
        "\r\n"
        "Instance ID:                USB\\VID_0403&PID_6001\\A50285BI\r\n"
        "Device Description:         USB Serial Port (COM3)\r\n"
        "Class Name:                 Ports\r\n"
        "Class GUID:                 {4d36e978-e325-11ce-bfc1-08002be10318}\r\n"
        "Manufacturer Name:          FTDI\r\n"
        "Status:                     Started\r\n"
        "Driver Name:                oem12.inf\r\n"
        "\r\n"
        "Instance ID:                USB\\VID_16D0&PID_13A1&MI_00\\6&1A2B3C4D&0&0000\r\n"
        "Device Description:         USB Serial Device (COM5)\r\n"
        "Class Name:                 Ports\r\n"
        "Class GUID:                 {4d36e978-e325-11ce-bfc1-08002be10318}\r\n"
        "Manufacturer Name:          Microsoft\r\n"
        "Status:                     Started\r\n"
        "Driver Name:                usbser.inf\r\n"
        "\r\n"
        "Instance ID:                USB\\VID_16D0&PID_13A1\\E6614103E7452D2F\r\n"
        "Device Description:         USB Composite Device\r\n"
        "Class Name:                 USB\r\n"
        "Class GUID:                 {36fc9e60-c465-11cf-8056-444553540000}\r\n"
        "Manufacturer Name:          (Standard USB Host Controller)\r\n"
        "Status:                     Started\r\n"
        "Driver Name:                usb.inf\r\n"
        "\r\n";

    // COM3 stands earlier in the listing, in another device's block, so taking the first port of
    // the whole text would fail here. The instrument has two blocks, and just the first of them
    // names a port.
    TEST (FindDevicePortInARealListing, TakesTheInstrumentsPortAmongOtherSerialDevices)
    {
        EXPECT_EQ (findDevicePort (realisticListing, instrumentId), "COM5");
    }

    TEST (FindDevicePortInARealListing, GivesNothingWhenTheInstrumentIsAbsent)
    {
        // Both of the instrument's blocks change, in the product half of the ID alone. COM3 and
        // COM5 are still in the text, so an empty result shows that the vendor half is not enough
        // for a match.
        const auto withoutInstrument = juce::String (realisticListing).replace ("VID_16D0&PID_13A1", "VID_16D0&PID_0001");
        EXPECT_EQ (findDevicePort (withoutInstrument, instrumentId), "");
    }

    // The record of a lookup keeps the instrument's blocks and nothing of the other devices.
    TEST (FindDeviceBlocks, KeepsTheInstrumentsBlocksOnly)
    {
        const auto blocks = findDeviceBlocks (realisticListing, instrumentId);

        // Two blocks of seven lines each; the blank lines around them are not kept. The indices
        // below rest on this count, so another count ends the test here.
        ASSERT_EQ (blocks.size(), 14);
        // The identity line is part of the result, though the port search skips it, and it comes
        // without its CR LF.
        EXPECT_EQ (blocks[0], "Instance ID:                USB\\VID_16D0&PID_13A1&MI_00\\6&1A2B3C4D&0&0000");
        EXPECT_EQ (blocks[1], "Device Description:         USB Serial Device (COM5)");
        EXPECT_EQ (blocks[7], "Instance ID:                USB\\VID_16D0&PID_13A1\\E6614103E7452D2F");
        EXPECT_FALSE (blocks.joinIntoString ("\n").containsIgnoreCase ("FTDI"));
        EXPECT_FALSE (blocks.joinIntoString ("\n").containsIgnoreCase ("VID_046D"));
    }

    TEST (FindDeviceBlocks, IsEmptyWithoutTheInstrument)
    {
        const auto withoutInstrument = juce::String (realisticListing).replace ("VID_16D0&PID_13A1", "VID_16D0&PID_0001");
        EXPECT_TRUE (findDeviceBlocks (withoutInstrument, instrumentId).isEmpty());
    }
}

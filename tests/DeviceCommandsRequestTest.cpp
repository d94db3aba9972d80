/*
 * Checks how the instrument's port is found, with one scripted object playing both sources that
 * the request may ask: the device listing command and the Ports class. Each row of the first table
 * sets what the two answer, runs the lookup once, and then compares the outcome, the port, whether
 * the Ports class was asked, and what the notes say. The second table checks by itself the rule
 * that recognises a device's line in a listing.
 */
#include "platform/windows/DeviceCommandsRequest.h"

#include "support/CollectedNotes.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

namespace
{
    // The listing command as the system answers it: whether it starts and ends by itself, and
    // what it writes with its exit code.
    struct ListingCommand
    {
        // When false, the other three fields are not used.
        bool starts;
        // When false, the command counts as ended at the time limit, and its output and exit code
        // are not handed on.
        bool ends;
        juce::String output;
        int exitCode;
    };

    // The Ports class as SetupAPI answers, when it can be asked.
    struct PortsClass
    {
        // False stands for a query that gave no answer, which is not the same as an answer with no
        // ports in it: with a listing that did not start, the first expects couldNotLook and the
        // second notListed.
        bool answers;
        juce::Array<ListedPort> ports;
    };

    // Plays both of the request's sources. It checks how the command is asked for, and counts how
    // often the Ports class is asked.
    class ScriptedSystem final : public CommandRunner,
                                 public PortsClassListing
    {
    public:
        ScriptedSystem (ListingCommand listingToGive, PortsClass portsToGive)
            : listing (std::move (listingToGive)), ports (std::move (portsToGive))
        {
        }

        // A wrong command line or output choice fails the test but does not stop it, so the
        // scripted answer is still given. The time limit is not checked.
        CommandResult run (const juce::String& commandLine, CommandOutput output, int) override
        {
            EXPECT_EQ (commandLine, deviceCommands::listing);
            // The listing gives its answer on standard output alone.
            EXPECT_EQ (output, CommandOutput::standardOutput);

            // Looked at before the ending, since a command that never started can neither exit nor
            // reach its limit.
            if (! listing.starts)
                return CommandResult::notStarted();

            return listing.ends ? CommandResult::exited (listing.exitCode, listing.output, 0) : CommandResult::endedAtTimeLimit (0);
        }

        std::optional<juce::Array<ListedPort>> listPorts() override
        {
            // Counted before the answer is chosen, so asking in vain counts as well; the rows
            // where the Ports class cannot be asked still expect one call.
            ++portsClassAsked;
            return ports.answers ? std::optional<juce::Array<ListedPort>> (ports.ports) : std::nullopt;
        }

        // Compared with exactly 0 or 1, so asking twice would fail a row too.
        int portsClassAsked = 0;

    private:
        ListingCommand listing;
        PortsClass ports;
    };

    // Its VID_0403 also appears in otherPort, which gives the check on the notes a single mark to
    // look for, whichever source was read.
    const juce::String otherDevices = "Microsoft PnP Utility\r\n\r\n"
                                      "Instance ID:                USB\\VID_0403&PID_6001\\A50285BI\r\n"
                                      "Device Description:         USB Serial Port (COM3)\r\n"
                                      "Status:                     Started\r\n\r\n";
    const juce::String withInstrument = otherDevices
                                        + "Instance ID:                USB\\VID_16D0&PID_13A1&MI_00\\6&1A2B3C4D&0&0000\r\n"
                                          "Device Description:         USB Serial Device (COM5)\r\n\r\n";
    // What pnputil of Windows 10 version 1809 and older answers to /enum-devices, which it lacks.
    const juce::String usage = "Microsoft PnP Utility\r\n\r\n"
                               "PNPUTIL [/add-driver <...> | /delete-driver <...> |\r\n"
                               "         /export-driver <...> | /enum-drivers]\r\n\r\n"
                               "Examples:\r\n"
                               "  pnputil /add-driver x:\\driver.inf\r\n"
                               "  pnputil /add-driver c:\\oem\\*.inf /install\r\n";

    const ListedPort otherPort { "FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000", "COM3" };
    // The same instance ID as in withInstrument but with COM7 instead of COM5, so the port that
    // comes back tells which source it was taken from.
    const ListedPort instrumentPort { "USB\\VID_16D0&PID_13A1&MI_00\\6&1A2B3C4D&0&0000", "COM7" };
    const PortsClass portsWithInstrument { true, { otherPort, instrumentPort } };
    // Gives no list at all, unlike a Ports class that answers with an empty one.
    const PortsClass cannotBeAsked { false, {} };

    // One row: what the two sources answer, and what the lookup must make of it.
    struct Lookup
    {
        const char* what;
        ListingCommand listing;
        PortsClass portsClass;
        PortLookup::Outcome outcome;
        // Empty unless the outcome is found. A name such as "COM7 & calc" is not passed on: that
        // row expects notListed and no port.
        juce::String port;
        // False only in rows where the listing itself settles the matter, by showing the
        // instrument or by succeeding with other devices in it.
        bool portsClassAsked;
        const char* recordSays; // what the notes must hold, if anything
    };

    // The exit code alone does not decide. A listing that failed with code 1 but shows the
    // instrument still gives COM5; one that failed and shows only other devices gives way to the
    // Ports class and COM7; and the usage text gives way even with code 0, as it lists no device.
    // Within the Ports class, a matching device without a port name does not end the search: the
    // row with two such devices gives COM12 from the second, whose ID is in lower case.
    class PortLookupThroughTheSeam : public testing::TestWithParam<Lookup>
    {};

    // pnputil's listing serves where it lists devices; where it cannot (not started, ended at
    // the limit, failed, or no device listed at all, as on Windows 10 before 1903), the Ports
    // class does, and the record says which served. The record keeps nothing of other devices.
    TEST_P (PortLookupThroughTheSeam, TakesThePortFromTheListingThatCanList)
    {
        const auto& row = GetParam();
        ScriptedSystem system (row.listing, row.portsClass);
        // The same object goes in for both sources, so its counter can be read after the lookup.
        DeviceCommandsRequest request (system, system);
        CollectedNotes notes;

        const auto lookup = request.findPort (notes);

        EXPECT_EQ (lookup.outcome, row.outcome) << notes.text();
        EXPECT_EQ (lookup.port, row.port);
        EXPECT_EQ (system.portsClassAsked, row.portsClassAsked ? 1 : 0);
        // A row checks one piece of the notes, which is why the same answers can stand in two
        // rows, each looking for a different piece. The notes are printed when a check fails.
        EXPECT_TRUE (notes.text().contains (row.recordSays)) << notes.text();
        // Holds for each row, including those whose listing or Ports class does contain the other
        // device.
        EXPECT_FALSE (notes.text().contains ("VID_0403")) << notes.text();
    }

    using O = PortLookup::Outcome;

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Listings, PortLookupThroughTheSeam, testing::Values (
        Lookup { "pnputil lists the instrument", { true, true, withInstrument, 0 }, portsWithInstrument,
                 O::found, "COM5", false, "listing: Instance ID:" },
        Lookup { "pnputil lists devices but not the instrument", { true, true, otherDevices, 0 }, portsWithInstrument,
                 O::notListed, "", false, "no block with VID_16D0&PID_13A1 among its 5 lines" },
        Lookup { "pnputil of 1809 prints its usage and fails; the Ports class has the instrument", { true, true, usage, 87 }, portsWithInstrument,
                 O::found, "COM7", true, "exit code 87" },
        Lookup { "... and the record names the Ports class with the instrument's instance ID", { true, true, usage, 87 }, portsWithInstrument,
                 O::found, "COM7", true, "Ports class through SetupAPI, as the listing could not list:\n"
                                         "USB\\VID_16D0&PID_13A1&MI_00\\6&1A2B3C4D&0&0000: port name \"COM7\"" },
        Lookup { "usage text with exit code 0 lists no device", { true, true, usage, 0 }, portsWithInstrument,
                 O::found, "COM7", true, "Ports class through SetupAPI" },
        Lookup { "nothing written at all", { true, true, {}, 0 }, portsWithInstrument,
                 O::found, "COM7", true, "Ports class through SetupAPI" },
        Lookup { "a listing of other devices that failed", { true, true, otherDevices, 1 }, portsWithInstrument,
                 O::found, "COM7", true, "Ports class through SetupAPI" },
        Lookup { "a failed listing that still shows the instrument serves", { true, true, withInstrument, 1 }, portsWithInstrument,
                 O::found, "COM5", false, "exit code 1" },
        Lookup { "pnputil cannot be started", { false, false, {}, 0 }, portsWithInstrument,
                 O::found, "COM7", true, "could not be started" },
        Lookup { "pnputil hangs until the time limit", { true, false, {}, 0 }, portsWithInstrument,
                 O::found, "COM7", true, "still running at the time limit" },
        Lookup { "neither lists the instrument", { true, true, usage, 87 }, PortsClass { true, { otherPort } },
                 O::notListed, "", true, "Ports class through SetupAPI, as the listing could not list: no device with VID_16D0&PID_13A1 among its 1" },
        Lookup { "pnputil not started and no instrument in the Ports class", { false, false, {}, 0 }, PortsClass { true, {} },
                 O::notListed, "", true, "among its 0" },
        Lookup { "pnputil fails and the Ports class cannot be asked", { true, true, usage, 87 }, cannotBeAsked,
                 O::notListed, "", true, "it could not be asked either" },
        Lookup { "neither can be asked: the request goes ahead without a port", { false, false, {}, 0 }, cannotBeAsked,
                 O::couldNotLook, "", true, "it could not be asked either" },
        Lookup { "the instrument's first device names no port, its second does", { true, true, usage, 87 },
                 PortsClass { true, { ListedPort { "USB\\VID_16D0&PID_13A1&MI_00\\7&1", "" },
                                      ListedPort { "usb\\vid_16d0&pid_13a1&mi_00\\7&2", "COM12" } } },
                 O::found, "COM12", true, "USB\\VID_16D0&PID_13A1&MI_00\\7&1: no port name" },
        Lookup { "a port name that is no plain COM port name", { true, true, usage, 87 },
                 PortsClass { true, { ListedPort { instrumentPort.instanceId, "COM7 & calc" } } },
                 O::notListed, "", true, "Ports class: the port name \"COM7 & calc\" is no plain COM port name" }),
        rowNameFrom (&Lookup::what));
    // clang-format on

    struct Line
    {
        // Also serves as the row's name in the test output.
        const char* line;
        bool endsInInstanceId;
    };

    // Two backslashes are not enough. ACPI\PNP0A08\0 is taken, while c:\oem\*.inf is not, nor is
    // USB\\6&1 with nothing between its backslashes, nor USB\VID_16D0 with only one. The label
    // before the ID may be in any script, and a carriage return left at the end does no harm.
    class DeviceBlockLine : public testing::TestWithParam<Line>
    {};

    // What tells a listing of devices from anything else pnputil may print, in any language.
    TEST_P (DeviceBlockLine, EndsInAnInstanceIdOrNot)
    {
        // Decoded explicitly as UTF-8, since one row's label is Japanese and JUCE takes a plain
        // char string to be ASCII.
        EXPECT_EQ (deviceCommands::endsInInstanceId (juce::String::fromUTF8 (GetParam().line)), GetParam().endsInInstanceId);
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Lines, DeviceBlockLine, testing::Values (
        Line { "Instance ID:                USB\\VID_16D0&PID_13A1&MI_00\\6&1A2B3C4D&0&0000", true },
        Line { "Instanz-ID:                 ACPI\\PNP0A08\\0", true },
        Line { "\xe3\x82\xa4\xe3\x83\xb3\xe3\x82\xb9\xe3\x82\xbf\xe3\x83\xb3\xe3\x82\xb9 ID: HID\\VID_1234&PID_0A01&MI_00\\7&1c2d3e4f&0&0000\r", true },
        Line { "  pnputil /add-driver c:\\oem\\*.inf", false },
        Line { "  pnputil /add-driver x:\\driver.inf", false },
        Line { "Driver Name:                oem12.inf", false },
        Line { "Instance ID:                USB\\\\6&1", false },
        Line { "Instance ID:                USB\\VID_16D0", false },
        Line { "", false }),
        rowNameFrom (&Line::line));
    // clang-format on
}

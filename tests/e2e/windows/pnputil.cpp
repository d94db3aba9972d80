// Stands in for Windows' pnputil under Wine, which has none: "/enum-devices /connected" lists a
// few ordinary devices, another USB serial device on COM3, and the instrument while the
// simulated instrument's state file (RX47_E2E_STATE) says "connected <port> <serial>".

#include "CallLog.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

namespace
{
    struct Device
    {
        const char* instanceId;
        const char* description;
        const char* className;
        const char* classGuid;
        const char* manufacturer;
        const char* driver;
    };

    const char* const portsGuid = "{4d36e978-e325-11ce-bfc1-08002be10318}";

    const Device before[] = {
        { "ACPI\\PNP0A08\\0", "PCI Express Root Complex", "System", "{4d36e97d-e325-11ce-bfc1-08002be10318}",
          "(Standard system devices)", "machine.inf" },
        { "USB\\ROOT_HUB30\\4&2b8e1f0&0&0", "USB Root Hub (USB 3.0)", "USB", "{36fc9e60-c465-11cf-8056-444553540000}",
          "(Standard USB HUBs)", "usbhub3.inf" },
        { "HID\\VID_1234&PID_0A01&MI_00\\7&1c2d3e4f&0&0000", "HID Keyboard Device", "Keyboard",
          "{4d36e96b-e325-11ce-bfc1-08002be10318}", "(Standard keyboards)", "keyboard.inf" },
        { "USB\\VID_1234&PID_5678\\0001", "USB Serial Device (COM3)", "Ports", portsGuid, "Microsoft", "usbser.inf" },
    };

    const Device after[] = {
        { "USBSTOR\\Disk&Ven_Generic&Prod_Flash_Disk&Rev_1.00\\9A8B7C6D&0", "Generic Flash Disk USB Device", "DiskDrive",
          "{4d36e967-e325-11ce-bfc1-08002be10318}", "(Standard disk drives)", "disk.inf" },
        { "HDAUDIO\\FUNC_01&VEN_1234&DEV_0001&SUBSYS_00000000&REV_1000\\4&3a4b5c6d&0&0001", "High Definition Audio Device",
          "MEDIA", "{4d36e96c-e325-11ce-bfc1-08002be10318}", "Microsoft", "hdaudio.inf" },
    };

    std::string text;

    void line (const std::string& s = {})
    {
        text += s + "\r\n";
    }

    void field (const char* name, const std::string& value)
    {
        std::string label = std::string (name) + ":";
        label.resize (28, ' ');
        line (label + value);
    }

    void block (const Device& d, const std::string& instanceId, const std::string& description)
    {
        field ("Instance ID", instanceId);
        field ("Device Description", description);
        field ("Class Name", d.className);
        field ("Class GUID", d.classGuid);
        field ("Manufacturer Name", d.manufacturer);
        field ("Status", "Started");
        field ("Driver Name", d.driver);
        line();
    }

    // "connected COM5 RX47-0A1B2C3D", or anything else for a disconnected instrument.
    bool readState (std::string& port, std::string& serial)
    {
        const auto path = calllog::fromEnvironment ("RX47_E2E_STATE");
        if (path.empty())
            return false;

        FILE* file = std::fopen (path.c_str(), "rb");
        if (file == nullptr)
            return false;

        char word[64] = {}, portName[64] = {}, serialText[128] = {};
        const int fields = std::fscanf (file, "%63s %63s %127s", word, portName, serialText);
        std::fclose (file);

        if (fields != 3 || std::strcmp (word, "connected") != 0)
            return false;

        port = portName;
        serial = serialText;
        return true;
    }

    bool same (const char* a, const char* b)
    {
        return _stricmp (a, b) == 0;
    }
}

int main (int argc, char** argv)
{
    const auto startMs = calllog::nowMs();
    _setmode (_fileno (stdout), _O_BINARY);

    int exitCode = 0;
    line ("Microsoft PnP Utility");
    line();

    if (argc >= 2 && same (argv[1], "/enum-devices") && (argc == 2 || (argc == 3 && same (argv[2], "/connected"))))
    {
        for (const auto& d : before)
            block (d, d.instanceId, d.description);

        // A wedged device stack stops the listing partway.
        std::fwrite (text.data(), 1, text.size(), stdout);
        std::fflush (stdout);
        text.clear();
        calllog::hangIfTold (startMs, "pnputil", argc, argv);

        std::string port, serial;
        if (readState (port, serial))
        {
            const Device instrument { "", "", "Ports", portsGuid, "Microsoft", "usbser.inf" };
            block (instrument, "USB\\VID_16D0&PID_13A1\\" + serial, "USB Serial Device (" + port + ")");
        }

        for (const auto& d : after)
            block (d, d.instanceId, d.description);
    }
    else
    {
        line ("PNPUTIL [/add-driver <...> | /delete-driver <...> | /enum-devices [/connected] | ...]");
        line ("This stand-in knows only /enum-devices [/connected].");
        exitCode = 87; // ERROR_INVALID_PARAMETER
    }

    std::fwrite (text.data(), 1, text.size(), stdout);
    std::fflush (stdout);
    calllog::append (startMs, "pnputil", argc, argv, exitCode);
    return exitCode;
}

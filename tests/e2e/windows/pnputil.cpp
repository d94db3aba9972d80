// Stands in for Windows' pnputil under Wine, which has none: "/enum-devices /connected" lists a
// few ordinary devices, another USB serial device on COM3, and the instrument while the
// simulated instrument's state file (RX47_E2E_STATE) says "connected <port> <serial>".
// As the real one, it writes its labels in the user's language (English, German or Russian) and
// in the OEM code page. With RX47_E2E_PNPUTIL=1809 it is the pnputil of Windows 10 version 1809
// and older, which knows no /enum-devices: it prints its usage and fails.

#include "CallLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

namespace
{
    // The words of a listing in one language.
    struct Language
    {
        const wchar_t* utility;
        const wchar_t* labels[7]; // instance ID, description, class name, class GUID, manufacturer, status, driver
        const wchar_t* started;
        const wchar_t* serialDevice; // followed by " (COMn)"
    };

    const Language english { L"Microsoft PnP Utility",
                             { L"Instance ID", L"Device Description", L"Class Name", L"Class GUID", L"Manufacturer Name", L"Status", L"Driver Name" },
                             L"Started",
                             L"USB Serial Device" };
    const Language german { L"Microsoft-PnP-Dienstprogramm",
                            { L"Instanz-ID", L"Gerätebeschreibung", L"Klassenname", L"Klassen-GUID", L"Herstellername", L"Status", L"Treibername" },
                            L"Gestartet",
                            L"Serielles USB-Gerät" };
    const Language russian { L"Служебная программа PnP (Майкрософт)",
                             { L"Код экземпляра", L"Описание устройства", L"Имя класса", L"GUID класса", L"Имя производителя", L"Состояние", L"Имя драйвера" },
                             L"Запущено",
                             L"Последовательное USB-устройство" };

    const Language& userLanguage()
    {
        switch (PRIMARYLANGID (GetUserDefaultUILanguage()))
        {
            case LANG_GERMAN:
                return german;
            case LANG_RUSSIAN:
                return russian;
            default:
                return english;
        }
    }

    struct Device
    {
        const wchar_t* instanceId;
        const wchar_t* description; // empty: a USB serial device on the port below
        const wchar_t* port;
        const wchar_t* className;
        const wchar_t* classGuid;
        const wchar_t* manufacturer;
        const wchar_t* driver;
    };

    const wchar_t* const portsGuid = L"{4d36e978-e325-11ce-bfc1-08002be10318}";

    const Device before[] = {
        { L"ACPI\\PNP0A08\\0", L"PCI Express Root Complex", L"", L"System", L"{4d36e97d-e325-11ce-bfc1-08002be10318}",
          L"(Standard system devices)", L"machine.inf" },
        { L"USB\\ROOT_HUB30\\4&2b8e1f0&0&0", L"USB Root Hub (USB 3.0)", L"", L"USB", L"{36fc9e60-c465-11cf-8056-444553540000}",
          L"(Standard USB HUBs)", L"usbhub3.inf" },
        { L"HID\\VID_1234&PID_0A01&MI_00\\7&1c2d3e4f&0&0000", L"HID Keyboard Device", L"", L"Keyboard",
          L"{4d36e96b-e325-11ce-bfc1-08002be10318}", L"(Standard keyboards)", L"keyboard.inf" },
        { L"USB\\VID_1234&PID_5678\\0001", L"", L"COM3", L"Ports", portsGuid, L"Microsoft", L"usbser.inf" },
    };

    const Device after[] = {
        { L"USBSTOR\\Disk&Ven_Generic&Prod_Flash_Disk&Rev_1.00\\9A8B7C6D&0", L"Generic Flash Disk USB Device", L"", L"DiskDrive",
          L"{4d36e967-e325-11ce-bfc1-08002be10318}", L"(Standard disk drives)", L"disk.inf" },
        { L"HDAUDIO\\FUNC_01&VEN_1234&DEV_0001&SUBSYS_00000000&REV_1000\\4&3a4b5c6d&0&0001", L"High Definition Audio Device", L"",
          L"MEDIA", L"{4d36e96c-e325-11ce-bfc1-08002be10318}", L"Microsoft", L"hdaudio.inf" },
    };

    std::wstring text;

    void line (const std::wstring& s = {})
    {
        text += s + L"\r\n";
    }

    void field (const wchar_t* name, const std::wstring& value)
    {
        std::wstring label = std::wstring (name) + L":";
        label.resize (std::max<size_t> (label.size() + 1, 28), L' ');
        line (label + value);
    }

    void block (const Language& language, const Device& d, const std::wstring& instanceId, const std::wstring& port)
    {
        const auto description = port.empty() ? std::wstring (d.description) : std::wstring (language.serialDevice) + L" (" + port + L")";
        const std::wstring values[] = { instanceId, description, d.className, d.classGuid, d.manufacturer, language.started, d.driver };

        for (size_t i = 0; i < std::size (values); ++i)
            field (language.labels[i], values[i]);

        line();
    }

    // A command without a console of its own writes in the OEM code page.
    void flush()
    {
        const auto codePage = GetOEMCP();
        const int length = WideCharToMultiByte (codePage, 0, text.data(), (int) text.size(), nullptr, 0, nullptr, nullptr);
        std::string bytes ((size_t) std::max (length, 0), '\0');
        WideCharToMultiByte (codePage, 0, text.data(), (int) text.size(), bytes.data(), length, nullptr, nullptr);
        std::fwrite (bytes.data(), 1, bytes.size(), stdout);
        std::fflush (stdout);
        text.clear();
    }

    std::wstring wide (const std::string& ascii)
    {
        return std::wstring (ascii.begin(), ascii.end());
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

    const auto& language = userLanguage();
    const bool knowsEnumDevices = calllog::fromEnvironment ("RX47_E2E_PNPUTIL") != "1809";
    int exitCode = 0;
    line (language.utility);
    line();

    if (knowsEnumDevices && argc >= 2 && same (argv[1], "/enum-devices") && (argc == 2 || (argc == 3 && same (argv[2], "/connected"))))
    {
        for (const auto& d : before)
            block (language, d, d.instanceId, d.port);

        // A wedged device stack stops the listing partway.
        flush();
        calllog::hangIfTold (startMs, "pnputil", argc, argv);

        std::string port, serial;
        if (readState (port, serial))
        {
            const Device instrument { L"", L"", L"", L"Ports", portsGuid, L"Microsoft", L"usbser.inf" };
            block (language, instrument, L"USB\\VID_16D0&PID_13A1\\" + wide (serial), wide (port));
        }

        for (const auto& d : after)
            block (language, d, d.instanceId, d.port);
    }
    else
    {
        line (L"PNPUTIL [/add-driver <...> | /delete-driver <...> |");
        line (L"         /export-driver <...> | /enum-drivers]");
        line();
        line (L"Examples:");
        line (L"  pnputil /add-driver x:\\driver.inf");
        line (L"  pnputil /add-driver c:\\oem\\*.inf /install");
        exitCode = 87; // ERROR_INVALID_PARAMETER
    }

    flush();
    calllog::append (startMs, "pnputil", argc, argv, exitCode);
    return exitCode;
}

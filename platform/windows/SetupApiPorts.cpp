/*
 * Lists the present devices of the Ports setup class through SetupAPI. The class name is turned
 * into its GUID, a device list is opened for it, and each device yields an instance ID and a port
 * name. Failing to open the list gives nothing at all, while a failure on one device only leaves
 * its text empty.
 */
#include "SetupApiPorts.h"

#include "OutsideText.h"
#include "WindowsHeaders.h"

#include <setupapi.h>

#include <vector>

namespace
{
    juce::String fromWide (const WCHAR* text, size_t count)
    {
        const std::u16string units (text, text + count);
        return fromOutsideUtf16 (units.data(), units.size());
    }

    juce::String instanceIdOf (HDEVINFO devices, SP_DEVINFO_DATA& device)
    {
        DWORD needed = 0;
        // Asked without a buffer, the call only reports the length needed; that stays 0 when it
        // cannot tell.
        SetupDiGetDeviceInstanceIdW (devices, &device, nullptr, 0, &needed);

        if (needed == 0)
            return {};

        // One unit more than needed, all zero, so the text is ended in any case.
        std::vector<WCHAR> id (needed + 1, L'\0');

        if (! SetupDiGetDeviceInstanceIdW (devices, &device, id.data(), needed, nullptr))
            return {};

        return fromWide (id.data(), wcsnlen (id.data(), id.size()));
    }

    // The value as the registry holds it, which anything may have written: not necessarily
    // ended by a NUL, nor of an even length.
    juce::String portNameOf (HDEVINFO devices, SP_DEVINFO_DATA& device)
    {
        const auto key = SetupDiOpenDevRegKey (devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);

        if (key == INVALID_HANDLE_VALUE)
            return {};

        // A port name is a few characters; a longer value is no port name of ours in any case.
        WCHAR value[64] {};
        DWORD type = 0, size = sizeof (value);
        // The size goes in as the buffer's bytes and comes back as the value's; a value too long
        // for the buffer fails the call and counts as no name.
        const auto status = RegQueryValueExW (key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*> (value), &size);
        RegCloseKey (key);

        if (status != ERROR_SUCCESS || type != REG_SZ)
            return {};

        // Bytes become whole units: "COM7" with its NUL is 10 bytes, so 5 units, of which wcsnlen
        // keeps 4. An odd last byte is dropped by the division.
        const auto units = std::min ((size_t) size / sizeof (WCHAR), std::size (value));
        return fromWide (value, wcsnlen (value, units));
    }
}

std::optional<juce::Array<ListedPort>> SetupApiPorts::listPorts()
{
    GUID portsClass {};
    DWORD classes = 0;

    if (! SetupDiClassGuidsFromNameW (L"Ports", &portsClass, 1, &classes) || classes == 0)
        return std::nullopt;

    const auto devices = SetupDiGetClassDevsW (&portsClass, nullptr, nullptr, DIGCF_PRESENT);

    if (devices == INVALID_HANDLE_VALUE)
        return std::nullopt;

    juce::Array<ListedPort> ports;
    SP_DEVINFO_DATA device {};
    // SetupAPI requires the structure's size to be set before the first device is fetched.
    device.cbSize = sizeof (device);

    // A device without a port name is still listed, with that field empty.
    for (DWORD index = 0; SetupDiEnumDeviceInfo (devices, index, &device); ++index)
        ports.add ({ instanceIdOf (devices, device), portNameOf (devices, device) });

    SetupDiDestroyDeviceInfoList (devices);
    return ports;
}

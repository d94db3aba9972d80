#include "SystemCommandRunner.h"

#include "OutsideText.h"
#include "SystemPrograms.h"
#include "WindowsHeaders.h"

#include <climits>

namespace
{
    juce::String getSystemFolder()
    {
        WCHAR folder[MAX_PATH] {};
        const auto length = GetSystemDirectoryW (folder, MAX_PATH);
        return length > 0 && length < MAX_PATH ? juce::String (folder) : juce::String ("C:\\Windows\\System32");
    }

    // A command started without a console of its own writes in the OEM code page (850 in
    // Western Europe, 866 in Russia, 932 in Japan...), not in the ANSI one. Over the bytes'
    // length, so that a NUL byte is a character like any other.
    std::optional<std::u16string> fromOemCodePage (const char* bytes, size_t count)
    {
        if (count == 0)
            return std::u16string();

        if (count > (size_t) INT_MAX)
            return std::nullopt;

        const auto codePage = GetOEMCP();
        const auto length = MultiByteToWideChar (codePage, 0, bytes, (int) count, nullptr, 0);

        if (length <= 0)
            return std::nullopt;

        std::wstring wide ((size_t) length, L'\0');

        if (MultiByteToWideChar (codePage, 0, bytes, (int) count, wide.data(), length) != length)
            return std::nullopt;

        return std::u16string (wide.begin(), wide.end());
    }
}

juce::String SystemCommandRunner::systemCommandLine (const juce::String& commandLine)
{
    return withSystemPrograms (commandLine, getSystemFolder());
}

juce::String SystemCommandRunner::decodeOutput (const void* data, size_t size)
{
    return decodeOutsideText (data, size, fromOemCodePage);
}

#pragma once

// Shared by the stand-ins for Windows commands: each run appends one line to the call log named
// by RX47_E2E_CALL_LOG, "<start ms> <end ms> <program> <arguments> => <exit code>", in Unix
// time so that the lines sort with the simulated instrument's. Wine passes the Unix environment
// through, so the variable may hold a Unix path; it is reached through Z:, the Unix root.

#include <windows.h>

#include <cstdint>
#include <string>

namespace calllog
{
    inline std::int64_t nowMs()
    {
        FILETIME ft;
        GetSystemTimePreciseAsFileTime (&ft);
        const auto ticks = (static_cast<std::uint64_t> (ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
        return static_cast<std::int64_t> ((ticks - 116444736000000000ULL) / 10000);
    }

    inline std::string windowsPath (std::string path)
    {
        if (! path.empty() && path[0] == '/')
        {
            for (auto& c : path)
                if (c == '/')
                    c = '\\';
            path = "Z:" + path;
        }
        return path;
    }

    inline std::string fromEnvironment (const char* name)
    {
        char buffer[1024];
        const auto length = GetEnvironmentVariableA (name, buffer, sizeof (buffer));
        return length > 0 && length < sizeof (buffer) ? windowsPath (std::string (buffer, length)) : std::string();
    }

    inline void append (std::int64_t startMs, const std::string& program, int argc, char** argv, const std::string& outcome)
    {
        const auto path = fromEnvironment ("RX47_E2E_CALL_LOG");
        if (path.empty())
            return;

        std::string line = std::to_string (startMs) + " " + std::to_string (nowMs()) + " " + program;
        for (int i = 1; i < argc; ++i)
            line += std::string (" ") + argv[i];
        line += " => " + outcome + "\n";

        const HANDLE file = CreateFileA (path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return;

        DWORD written = 0;
        WriteFile (file, line.data(), static_cast<DWORD> (line.size()), &written, nullptr);
        CloseHandle (file);
    }

    inline void append (std::int64_t startMs, const std::string& program, int argc, char** argv, int exitCode)
    {
        append (startMs, program, argc, argv, std::to_string (exitCode));
    }

    // A stand-in that RX47_E2E_HANG names hangs here, as a command on a wedged driver does: its
    // call is logged with "=> hung", and it never ends by itself.
    inline void hangIfTold (std::int64_t startMs, const std::string& program, int argc, char** argv)
    {
        if (fromEnvironment ("RX47_E2E_HANG") != program)
            return;

        append (startMs, program, argc, argv, "hung");

        for (;;)
            Sleep (INFINITE);
    }
}

// A program that never ends by itself, started through cmd.exe by the command time limit's test:
// it writes its process ID and its parent's (the cmd.exe that the runner started) into the file
// it is given, then waits for ever.

#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>

namespace
{
    DWORD parentProcessId()
    {
        const auto self = GetCurrentProcessId();
        DWORD parent = 0;
        const auto snapshot = CreateToolhelp32Snapshot (TH32CS_SNAPPROCESS, 0);

        if (snapshot == INVALID_HANDLE_VALUE)
            return 0;

        PROCESSENTRY32W entry {};
        entry.dwSize = sizeof (entry);

        for (auto more = Process32FirstW (snapshot, &entry); more; more = Process32NextW (snapshot, &entry))
            if (entry.th32ProcessID == self)
                parent = entry.th32ParentProcessID;

        CloseHandle (snapshot);
        return parent;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    if (auto* file = std::fopen (argv[1], "w"))
    {
        std::fprintf (file, "%lu %lu", GetCurrentProcessId(), parentProcessId());
        std::fclose (file);
    }

    Sleep (INFINITE);
    return 0;
}

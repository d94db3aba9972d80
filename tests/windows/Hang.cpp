// A program that never ends by itself, started through cmd.exe by the command time limit's test:
// it writes its process ID into the file it is given, then waits for ever.

#include <windows.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    if (auto* file = std::fopen (argv[1], "w"))
    {
        std::fprintf (file, "%lu", GetCurrentProcessId());
        std::fclose (file);
    }

    Sleep (INFINITE);
    return 0;
}

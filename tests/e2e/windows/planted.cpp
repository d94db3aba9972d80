// Stands for a program that a download left beside the updater under the name of a Windows
// command (pnputil.exe, cmd.exe, mode.com, mode.exe). The updater must never run it: if it runs,
// it says so in the call log and fails, as a harmful look-alike would.
#include "CallLog.h"

int main (int argc, char** argv)
{
    const auto startMs = calllog::nowMs();
    char path[MAX_PATH] = {};
    GetModuleFileNameA (nullptr, path, MAX_PATH);
    calllog::append (startMs, std::string ("planted ") + path, argc, argv, 1);
    return 1;
}

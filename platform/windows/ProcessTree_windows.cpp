#include "ProcessTree.h"
#include "WindowsHeaders.h"

#include <tlhelp32.h>

namespace
{
    ULONGLONG creationTimeOf (HANDLE process)
    {
        FILETIME created {}, exited {}, kernel {}, user {};

        if (! GetProcessTimes (process, &created, &exited, &kernel, &user))
            return 0;

        return (ULONGLONG (created.dwHighDateTime) << 32) | created.dwLowDateTime;
    }

    // A process that names the given one as its parent and was made after it: process IDs are
    // reused, and a process whose parent ended long ago may carry a number that is now another's.
    template <typename Visit>
    void forEachChildOf (HANDLE parent, Visit&& visit)
    {
        const auto parentId = GetProcessId (parent);
        const auto parentCreated = creationTimeOf (parent);
        const auto snapshot = CreateToolhelp32Snapshot (TH32CS_SNAPPROCESS, 0);

        if (snapshot == INVALID_HANDLE_VALUE)
            return;

        PROCESSENTRY32W entry {};
        entry.dwSize = sizeof (entry);

        for (auto more = Process32FirstW (snapshot, &entry); more; more = Process32NextW (snapshot, &entry))
        {
            if (entry.th32ParentProcessID != parentId || entry.th32ProcessID == parentId)
                continue;

            if (auto child = OpenProcess (PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID))
            {
                if (creationTimeOf (child) >= parentCreated)
                    visit (child);
                else
                    CloseHandle (child);
            }
        }

        CloseHandle (snapshot);
    }

    // JUCE keeps the handle of a child process to itself; the command is the child this process
    // made last, since the update runs one command at a time.
    HANDLE openNewestChild()
    {
        HANDLE newest = nullptr;
        ULONGLONG newestCreated = 0;

        forEachChildOf (GetCurrentProcess(), [&] (HANDLE child) {
            const auto created = creationTimeOf (child);

            if (newest != nullptr && created < newestCreated)
            {
                CloseHandle (child);
                return;
            }

            if (newest != nullptr)
                CloseHandle (newest);

            newest = child;
            newestCreated = created;
        });

        return newest;
    }

    // cmd.exe runs mode as a child of its own: what the command started goes first.
    void endProcessTree (HANDLE process)
    {
        forEachChildOf (process, [] (HANDLE child) {
            endProcessTree (child);
            CloseHandle (child);
        });

        TerminateProcess (process, 1);
    }
}

// The command's process, kept open so that its ID stays its own.
struct ProcessTree::Native
{
    HANDLE process = openNewestChild();

    ~Native()
    {
        if (process != nullptr)
            CloseHandle (process);
    }
};

ProcessTree::ProcessTree (juce::ChildProcess& commandToEnd)
    : command (commandToEnd),
      native (std::make_unique<Native>())
{
}

ProcessTree::~ProcessTree() = default;

void ProcessTree::end()
{
    if (native->process != nullptr)
        endProcessTree (native->process);
    else
        command.kill();
}

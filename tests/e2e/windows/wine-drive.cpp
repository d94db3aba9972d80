// Adds and removes drive letters under Wine the way its own configuration tool does, through the
// mount manager, so that programs listing the drives (GetLogicalDriveStringsW) see the change at
// once; a dosdevices link made while the server runs is not listed.
//
//   wine-drive add E <unix folder> [network|optical]   a removable drive E: showing the folder,
//                                                      or a network or optical drive
//   wine-drive del E
//   wine-drive roots                 prints the drive roots that programs see, one a line
//   wine-drive serve                 reads "add E <unix folder>" and "del E", one a line, and
//                                    answers each with "ok" or "failed" on a line: started once,
//                                    so that a change costs no start of Wine, which on a busy
//                                    machine can take longer than a drive takes to show

#include <windows.h>
#include <winioctl.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // The mount manager's "define a Unix drive" request: device type 'm', function 32, buffered,
    // read and write access.
    const DWORD defineUnixDrive = CTL_CODE ('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

    // The request's fixed part; the strings follow it in the same buffer, found by byte offsets
    // (0 for none); the mount point is a Unix path in the host's encoding.
    struct UnixDriveRequest
    {
        ULONG size;
        ULONG type;
        ULONG fsType;
        DWORD serial;
        ULONGLONG unixDevice;
        WCHAR letter;
        USHORT mountPointOffset;
        USHORT deviceOffset;
        USHORT labelOffset;
    };
    static_assert (sizeof (UnixDriveRequest) == 32, "layout the mount manager reads");

    int define (char letter, const char* mountPoint, ULONG type)
    {
        const bool adding = mountPoint != nullptr;

        std::size_t size = sizeof (UnixDriveRequest);
        if (adding)
            size += std::strlen (mountPoint) + 1;

        std::vector<unsigned char> buffer (size, 0);
        auto* request = reinterpret_cast<UnixDriveRequest*> (buffer.data());
        request->size = static_cast<ULONG> (size);
        request->type = adding ? type : DRIVE_NO_ROOT_DIR;
        request->letter = static_cast<WCHAR> (std::tolower (static_cast<unsigned char> (letter)));
        if (adding)
        {
            request->mountPointOffset = sizeof (UnixDriveRequest);
            std::memcpy (buffer.data() + sizeof (UnixDriveRequest), mountPoint, std::strlen (mountPoint) + 1);
        }

        const HANDLE manager = CreateFileW (L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (manager == INVALID_HANDLE_VALUE)
        {
            std::fprintf (stderr, "wine-drive: cannot open the mount manager (error %lu)\n", GetLastError());
            return 1;
        }

        DWORD returned = 0;
        const BOOL done = DeviceIoControl (manager, defineUnixDrive, buffer.data(), static_cast<DWORD> (size),
                                           nullptr, 0, &returned, nullptr);
        const DWORD error = GetLastError();
        CloseHandle (manager);

        if (! done)
        {
            std::fprintf (stderr, "wine-drive: the mount manager refused to %s %c: (error %lu)\n",
                          adding ? "add" : "remove", letter, error);
            return 1;
        }
        return 0;
    }

    bool isLetter (char c) { return std::isalpha (static_cast<unsigned char> (c)) != 0; }

    int serve()
    {
        char line[4096];
        while (std::fgets (line, sizeof line, stdin) != nullptr)
        {
            std::string command (line);
            while (! command.empty() && (command.back() == '\n' || command.back() == '\r'))
                command.pop_back();

            int result = 2;
            if (command.size() > 6 && command.compare (0, 4, "add ") == 0 && isLetter (command[4]) && command[5] == ' ')
                result = define (command[4], command.c_str() + 6, DRIVE_REMOVABLE);
            else if (command.size() == 5 && command.compare (0, 4, "del ") == 0 && isLetter (command[4]))
                result = define (command[4], nullptr, DRIVE_NO_ROOT_DIR);
            else
                std::fprintf (stderr, "wine-drive: not a command: %s\n", command.c_str());

            std::printf ("%s\n", result == 0 ? "ok" : "failed");
            std::fflush (stdout);
        }
        return 0;
    }

    int roots()
    {
        wchar_t list[256] = {};
        const DWORD length = GetLogicalDriveStringsW (255, list);
        for (const wchar_t* p = list; p < list + length && *p != 0; p += wcslen (p) + 1)
            std::printf ("%ls\n", p);
        return 0;
    }
}

int main (int argc, char** argv)
{
    const auto letterArgument = [&] { return argc >= 3 && std::strlen (argv[2]) == 1 && std::isalpha (static_cast<unsigned char> (argv[2][0])); };

    if (argc == 4 && std::strcmp (argv[1], "add") == 0 && letterArgument())
        return define (argv[2][0], argv[3], DRIVE_REMOVABLE);
    if (argc == 5 && std::strcmp (argv[1], "add") == 0 && letterArgument() && std::strcmp (argv[4], "network") == 0)
        return define (argv[2][0], argv[3], DRIVE_REMOTE);
    if (argc == 5 && std::strcmp (argv[1], "add") == 0 && letterArgument() && std::strcmp (argv[4], "optical") == 0)
        return define (argv[2][0], argv[3], DRIVE_CDROM);
    if (argc == 3 && std::strcmp (argv[1], "del") == 0 && letterArgument())
        return define (argv[2][0], nullptr, DRIVE_NO_ROOT_DIR);
    if (argc == 2 && std::strcmp (argv[1], "roots") == 0)
        return roots();
    if (argc == 2 && std::strcmp (argv[1], "serve") == 0)
        return serve();

    std::fprintf (stderr, "usage: wine-drive add <letter> <unix folder> [network|optical] | del <letter> | roots | serve\n");
    return 2;
}

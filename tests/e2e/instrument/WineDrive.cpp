/*
 * Shows and hides a folder as a Wine drive letter by sending commands to one long-lived helper
 * process. Each command is a line such as "add E <folder>" or "del E", and the caller blocks until
 * a line comes back, where "ok" means success. The helper starts at the first need and again after
 * a failed start, and ends with this object. The folder has to be prepared before the drive is
 * shown, since preparing empties it.
 */
#include "WineDrive.h"

#include "Text.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

WineDrive::WineDrive (const fs::path& dosdevices, char driveLetter, fs::path driveFolder, Helper helperToUse, const EventLog& eventLog)
    : letter (1, driveLetter),
      link (dosdevices / (lower (letter) + ":")),
      folder (std::move (driveFolder)),
      helper (std::move (helperToUse)),
      events (eventLog)
{
}

WineDrive::~WineDrive()
{
    stopServer();
}

void WineDrive::removeLeftovers()
{
    std::error_code ignored;

    // Started here, with the instrument, so that no change waits for Wine to start.
    startServer();

    // This looks at the link itself, so one whose target is gone still counts. Without a link no
    // "del" is sent, which would only log a failure.
    if (fs::is_symlink (link, ignored))
    {
        call ("del " + letter);
        fs::remove (link, ignored);
    }

    fs::remove_all (folder, ignored);
}

fs::path WineDrive::prepare()
{
    std::error_code ignored;
    // Files from an earlier showing must not appear again. Failure to clear is ignored, but
    // failure to create the folder throws.
    fs::remove_all (folder, ignored);
    fs::create_directories (folder);
    return folder;
}

bool WineDrive::show()
{
    if (! call ("add " + letter + " " + folder.string()))
        return false;

    events.add ("drive shown: " + letter + ": on " + folder.string() + " (mount manager call " + std::to_string (lastCallMs) + " ms)");
    return true;
}

void WineDrive::hide()
{
    // The letter goes before its folder, so the drive is not left showing a folder being emptied.
    // The link and the folder are removed even if the helper fails.
    call ("del " + letter);

    std::error_code ignored;
    fs::remove (link, ignored);
    fs::remove_all (folder, ignored);
}

// True means that a process was spawned, not that it has answered yet.
bool WineDrive::startServer()
{
    if (server > 0)
        return true;

    int requests[2], answers[2];
    // Close-on-exec keeps this side's pipe ends out of the child. If it inherited the write end of
    // its own input, it would never see that input end. The copies made on 0 and 1 below stay
    // open.
    if (pipe2 (requests, O_CLOEXEC) != 0)
        return false;
    if (pipe2 (answers, O_CLOEXEC) != 0)
    {
        close (requests[0]);
        close (requests[1]);
        return false;
    }

    std::vector<std::string> words { helper.wine, helper.program, "serve" };
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back (w.data());
    argv.push_back (nullptr);

    const auto output = helper.log.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, requests[0], 0);
    posix_spawn_file_actions_adddup2 (&actions, answers[1], 1);
    posix_spawn_file_actions_addopen (&actions, 2, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);

    // The child must not inherit the blocked termination signals.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t none;
    sigemptyset (&none);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK);

    const int error = posix_spawn (&server, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    close (requests[0]);
    // With this end still open here, a read would never see end of file after the helper died, and
    // call would hang.
    close (answers[1]);

    if (error != 0)
    {
        // A failed spawn may leave any value in server; -1 lets the next call try again.
        server = -1;
        close (requests[1]);
        close (answers[0]);
        events.add ("drive helper could not start: " + std::string (std::strerror (error)));
        return false;
    }

    toServer = requests[1];
    fromServer = answers[0];
    // A helper that has gone makes a write fail, not end the instrument.
    std::signal (SIGPIPE, SIG_IGN);
    return true;
}

bool WineDrive::call (const std::string& command)
{
    const auto started = std::chrono::steady_clock::now();
    std::string answer;

    if (startServer())
    {
        const auto line = command + "\n";
        if (write (toServer, line.data(), line.size()) == (ssize_t) line.size())
        {
            char c = 0;
            ssize_t got = 0;
            // Reading single bytes takes nothing beyond the answer's line. An interrupted read is
            // retried; end of file or another error ends the loop.
            while ((got = read (fromServer, &c, 1)) > 0 || (got < 0 && errno == EINTR))
            {
                if (got < 0)
                    continue;
                if (c == '\n')
                    break;
                // Drops the carriage return of a Windows line end, so "ok\r\n" compares as "ok".
                if (c != '\r')
                    answer += c;
            }
        }
    }

    // Includes the helper's start if this call caused it, and is set on failure too.
    lastCallMs = (int) std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - started).count();

    if (answer == "ok")
        return true;

    events.add ("drive helper failed: " + command + (answer.empty() ? ", no answer" : ", " + answer));
    return false;
}

void WineDrive::stopServer()
{
    if (server <= 0)
        return;

    // The end of its input ends it.
    close (toServer);
    close (fromServer);
    int status = 0;
    // Reaps the helper so that no zombie stays behind, and waits again if a signal interrupts.
    while (waitpid (server, &status, 0) < 0 && errno == EINTR)
    {}
    server = -1;
}

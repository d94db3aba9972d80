#include "WineDrive.h"

#include "Text.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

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

void WineDrive::removeLeftovers()
{
    std::error_code ignored;

    if (fs::is_symlink (link, ignored))
    {
        runHelper ({ "del", letter });
        fs::remove (link, ignored);
    }

    fs::remove_all (folder, ignored);
}

fs::path WineDrive::prepare()
{
    std::error_code ignored;
    fs::remove_all (folder, ignored);
    fs::create_directories (folder);
    return folder;
}

bool WineDrive::show()
{
    const auto started = std::chrono::steady_clock::now();
    if (! runHelper ({ "add", letter, folder.string() }))
        return false;

    const auto took = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - started).count();
    events.add ("drive shown: " + letter + ": on " + folder.string() + " (mount manager call " + std::to_string (took) + " ms)");
    return true;
}

void WineDrive::hide()
{
    runHelper ({ "del", letter });

    std::error_code ignored;
    fs::remove (link, ignored);
    fs::remove_all (folder, ignored);
}

bool WineDrive::runHelper (const std::vector<std::string>& args)
{
    std::vector<std::string> words { helper.wine, helper.program };
    words.insert (words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back (w.data());
    argv.push_back (nullptr);

    const auto output = helper.log.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);

    // The child must not inherit the blocked termination signals.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t none;
    sigemptyset (&none);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    const int error = posix_spawn (&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);

    if (error != 0)
    {
        events.add ("drive helper could not start: " + std::string (std::strerror (error)));
        return false;
    }

    int status = 0;
    while (waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {}

    if (WIFEXITED (status) && WEXITSTATUS (status) == 0)
        return true;

    events.add ("drive helper failed: " + words[2] + ", status " + std::to_string (status));
    return false;
}

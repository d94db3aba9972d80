/*
 * Watches a folder through inotify and checks .uf2 files written there against a reference flash
 * image. The owner polls fd() and calls drain(), which passes events through onEvent() to take()
 * once a file looks complete. watch() starts a fresh round and unwatch() ends it, while the
 * inotify descriptor lives on for the next one. A verified image goes to onVerified, whose answer
 * decides whether more files are taken in this round.
 */
#include "ImageIntake.h"

#include "Text.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

ImageIntake::ImageIntake (const EventLog& eventLog, fs::path workFolder, uf2::Flash referenceFlash, std::size_t referenceBytes,
                          std::function<bool()> whenVerified)
    : events (eventLog),
      work (std::move (workFolder)),
      reference (std::move (referenceFlash)),
      referenceSize (referenceBytes),
      onVerified (std::move (whenVerified))
{
    inotifyFd = inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFd < 0)
        throw std::runtime_error ("inotify: " + std::string (std::strerror (errno)));
}

ImageIntake::~ImageIntake()
{
    ::close (inotifyFd);
}

void ImageIntake::watch (const fs::path& driveFolder)
{
    folder = driveFolder;
    {
        std::ofstream info (folder / "INFO_UF2.TXT", std::ios::binary);
        info << "UF2 Bootloader v3.0\nModel: Raspberry Pi RP2\nBoard-ID: RPI-RP2\n";
    }

    // The info file is written before the watch starts, so it raises no events here.
    watchFd = inotify_add_watch (inotifyFd, folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
    taken = false;
    takenSize = -1;
}

void ImageIntake::unwatch()
{
    if (watchFd >= 0)
        inotify_rm_watch (inotifyFd, watchFd);
    watchFd = -1;
}

void ImageIntake::drain()
{
    alignas (inotify_event) char buffer[8192];

    for (;;)
    {
        const auto length = ::read (inotifyFd, buffer, sizeof (buffer));
        // The descriptor is non-blocking, so an empty queue makes read() fail and ends the loop.
        if (length <= 0)
            return;

        for (char* p = buffer; p < buffer + length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (p);
            // Events queued before unwatch() can still arrive; they are dropped, as are queue
            // overflow records, whose wd of -1 would equal an unset watchFd.
            if (event->wd == watchFd && watchFd >= 0)
                onEvent (*event);
            p += sizeof (inotify_event) + event->len;
        }
    }
}

void ImageIntake::onEvent (const inotify_event& event)
{
    if (event.len == 0 || taken)
        return;

    const std::string name = event.name;
    if (name.size() < 4 || lower (name.substr (name.size() - 4)) != ".uf2")
        return;

    struct stat info
    {};
    if (::stat ((folder / name).c_str(), &info) != 0)
        return;

    // The boot ROM takes blocks as they come; here the file is read once it holds as many bytes
    // as the reference, or when the writer closes it with anything in it (File::create opens and
    // closes it empty first).
    const bool complete = (event.mask & IN_MODIFY) != 0 && static_cast<std::size_t> (info.st_size) == referenceSize;
    const bool closed = (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0 && info.st_size > 0;

    // With a 1024-byte reference, the write that reaches 1024 bytes takes the file, and the close
    // that follows finds the same size and is skipped. A file closed at 512 bytes is taken as it
    // is and, if not accepted, again at 1024.
    if ((complete || closed) && info.st_size != takenSize)
        take (name, info.st_size);
}

void ImageIntake::take (const std::string& name, off_t size)
{
    takenSize = size;
    std::ifstream in (folder / name, std::ios::binary);
    const std::vector<std::uint8_t> bytes { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    events.add ("image bytes arrived: " + name + ", " + std::to_string (bytes.size()) + " bytes");

    // The copy is only kept for inspection, so a failure here does not stop the check.
    std::error_code ignored;
    fs::copy_file (folder / name, work / ("received-" + std::to_string (++imagesTaken) + "-" + name),
                   fs::copy_options::overwrite_existing, ignored);

    const auto reading = uf2::read (bytes);
    auto fault = reading.fault;
    if (fault.empty())
        fault = uf2::compare (reading.flash, reference);

    if (! fault.empty())
    {
        events.add ("image rejected: " + fault);
        return;
    }

    events.add ("image verified: " + std::to_string (reading.blocks) + " blocks, "
                + std::to_string (reading.flash.size() * uf2::pageSize) + " bytes of flash match the reference");

    // False leaves the intake active, so a later file of another size is checked too.
    taken = onVerified();
}

#pragma once

#include "EventLog.h"
#include "Uf2Image.h"

#include <functional>
#include <sys/types.h>

struct inotify_event;

// The bootloader's side of its drive: a folder holding INFO_UF2.TXT, watched for a written .uf2
// file, which is read as the boot ROM reads it and compared, as flash, with the reference image.
// Each file taken is kept in the work folder for a look after the run.
class ImageIntake
{
public:
    // onVerified says whether the bootloader takes the verified image; from then on the drive is
    // no longer watched.
    ImageIntake (const EventLog& events, std::filesystem::path work, uf2::Flash reference, std::size_t referenceSize,
                 std::function<bool()> onVerified);
    ~ImageIntake();

    ImageIntake (const ImageIntake&) = delete;
    ImageIntake& operator= (const ImageIntake&) = delete;

    int fd() const { return inotifyFd; }

    void watch (const std::filesystem::path& driveFolder);
    void unwatch();

    // Takes what the drive's events show written.
    void drain();

private:
    const EventLog& events;
    std::filesystem::path work, folder;
    uf2::Flash reference;
    std::size_t referenceSize;
    std::function<bool()> onVerified;

    int inotifyFd = -1, watchFd = -1;
    bool taken = false;
    off_t takenSize = -1;
    int imagesTaken = 0;

    void onEvent (const inotify_event& event);
    void take (const std::string& name, off_t size);
};

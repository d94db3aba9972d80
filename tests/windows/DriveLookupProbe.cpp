// Looks for the boot drive through the platform layer, as the update does, in a process set up by
// the program's own entry, and prints what it saw: the roots offered to the lookup, the boot
// drive found among them, and whether that drive exists. drive-lookup-test.sh runs it under Wine and watches its system calls.

#include "platform/SystemEnvironment.h"
#include "update/BootDriveLookup.h"

#include <cstdio>

int main()
{
    SystemEnvironment environment;

    juce::StringArray roots;
    for (const auto& root : environment.getDriveRoots())
        roots.add (root.getFullPathName());

    const auto drive = findBootDrive (environment.getDriveRoots());

    std::printf ("roots: %s\n", roots.joinIntoString (" ").toRawUTF8());
    std::printf ("boot drive: %s\n", drive.root.getFullPathName().toRawUTF8());
    std::printf ("directory: %s\n", isExistingDirectory (drive.root) ? "yes" : "no");
    std::printf ("exists: %s\n", environment.driveExists (drive.root) ? "yes" : "no");
    return 0;
}

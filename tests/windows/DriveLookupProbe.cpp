// Looks for the boot drive through the platform layer, as the update does, in a process set up by
// the program's own entry, and prints what it saw: the roots offered to the lookup, the boot
// drive found among them, and whether that drive exists. drive-lookup-test.sh runs it under Wine and watches its system calls.

#include "platform/SystemEnvironment.h"
#include "update/BootDriveLookup.h"

#include "support/CollectedNotes.h"

#include <cstdio>

int main()
{
    SystemEnvironment environment;
    CollectedNotes notes;

    juce::Array<juce::File> roots;
    for (const auto& root : environment.getDriveRoots (notes))
        roots.add (root.root);

    const auto drives = findBootDrives (roots);
    const auto drive = drives.isEmpty() ? juce::File() : drives.getFirst();

    juce::StringArray names;
    for (const auto& root : roots)
        names.add (root.getFullPathName());

    std::printf ("roots: %s\n", names.joinIntoString (" ").toRawUTF8());
    std::printf ("boot drive: %s\n", drive.getFullPathName().toRawUTF8());
    std::printf ("directory: %s\n", isExistingDirectory (drive) ? "yes" : "no");
    std::printf ("exists: %s\n", environment.driveExists (drive) ? "yes" : "no");
    return 0;
}

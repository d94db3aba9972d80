/*
 * Narrows the boot drives found down to one, or to none when more than one could be the
 * instrument's. Each choice pairs the drive, or nothing, with a text saying why. Before the
 * request the count alone decides; afterwards the drives are first split into candidates and
 * passed-over ones. No state is kept between the two, so the caller hands in the list it took
 * before the request.
 */
#include "InstrumentDrive.h"

namespace
{
    // The root alone is not enough: a drive on another USB port that comes up under the same root
    // counts as a different one. Where both port paths are empty, the root decides.
    bool isSameDrive (const DriveRoot& a, const DriveRoot& b)
    {
        return a.root == b.root && a.usbPortPath == b.usbPortPath;
    }

    bool wasThere (const DriveRoot& drive, const juce::Array<DriveRoot>& before)
    {
        for (const auto& earlier : before)
            if (isSameDrive (drive, earlier))
                return true;

        return false;
    }

    juce::String describeAll (const juce::Array<DriveRoot>& drives)
    {
        juce::StringArray names;

        for (const auto& drive : drives)
            names.add (describeDrive (drive));

        return names.joinIntoString (", ");
    }
}

juce::String describeDrive (const DriveRoot& drive)
{
    const auto root = drive.root.getFullPathName();
    return drive.usbPortPath.isEmpty() ? root : root + " (USB port " + drive.usbPortPath + ")";
}

DriveChoice chooseDriveAtStart (const juce::Array<DriveRoot>& bootDrives)
{
    if (bootDrives.isEmpty())
        return { std::nullopt, "no boot drive" };

    if (bootDrives.size() > 1)
        return { std::nullopt, "no boot drive taken: " + juce::String (bootDrives.size())
                                   + " boards are in their bootloader and nothing tells which is the instrument's: " + describeAll (bootDrives) };

    return { bootDrives.getFirst(), "boot drive: " + describeDrive (bootDrives.getFirst())
                                        + ", the only one, with the instrument not in normal mode" };
}

DriveChoice chooseDriveAfterRequest (const juce::Array<DriveRoot>& bootDrives, const juce::Array<DriveRoot>& beforeRequest,
                                     const juce::String& instrumentUsbPortPath)
{
    if (bootDrives.isEmpty())
        return { std::nullopt, "no boot drive" };

    juce::Array<DriveRoot> candidates, passedOver;

    for (const auto& drive : bootDrives)
    {
        // Needs both port paths: with either one empty, only the earlier list can rule the drive
        // out. For an instrument on 1-2, a drive on 1-3 is elsewhere, one without a path is not.
        const bool elsewhere = instrumentUsbPortPath.isNotEmpty() && drive.usbPortPath.isNotEmpty()
                               && drive.usbPortPath != instrumentUsbPortPath;

        if (wasThere (drive, beforeRequest) || elsewhere)
            passedOver.add (drive);
        else
            candidates.add (drive);
    }

    const auto others = passedOver.isEmpty() ? juce::String()
                                             : "; passed over, there before the request or on another USB port: "
                                                   + describeAll (passedOver);

    // An old drive beside a new one leaves one candidate, which is taken; two new ones on unknown
    // ports leave two, and neither is.
    if (candidates.size() == 1)
        return { candidates.getFirst(), "boot drive: " + describeDrive (candidates.getFirst()) + ", new since the request" + others };

    if (candidates.isEmpty())
        return { std::nullopt, "no boot drive of the instrument's" + others };

    return { std::nullopt, "no boot drive taken: " + juce::String (candidates.size())
                               + " new since the request, nothing tells which is the instrument's: " + describeAll (candidates) + others };
}

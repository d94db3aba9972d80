/*
 * Turns a mounts table into folders: takes the second field of each line where it is an absolute
 * path, decodes it, drops repeats and sorts the rest ignoring case.
 */
#include "LinuxMounts.h"

namespace
{
    bool isOctalDigit (juce::juce_wchar c)  { return c >= '0' && c <= '7'; }

    // The kernel writes space, tab, newline and backslash in a mount point as \ooo.
    juce::String decodeMountPoint (const juce::String& field)
    {
        juce::String decoded;

        for (int i = 0; i < field.length(); ++i)
        {
            // The text's end is no octal digit, so a backslash near it stops the checks before
            // they read past it.
            if (field[i] == '\\' && isOctalDigit (field[i + 1]) && isOctalDigit (field[i + 2]) && isOctalDigit (field[i + 3]))
            {
                // For \040 this is 0 * 64 + 4 * 8 + 0 = 32, a space.
                decoded += (juce::juce_wchar) ((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
                i += 3;
            }
            else
            {
                decoded += field[i];
            }
        }

        return decoded;
    }
}

juce::Array<juce::File> readMountPoints (const juce::File& mountsTable)
{
    juce::StringArray lines;
    lines.addLines (mountsTable.loadFileAsString());

    juce::StringArray mountPoints;

    for (const auto& line : lines)
    {
        // Split before decoding, while a space inside a path is still \040 and cannot cut the
        // field in two.
        const auto fields = juce::StringArray::fromTokens (line, " \t", {});

        if (fields.size() >= 2 && fields[1].startsWithChar ('/'))
            mountPoints.addIfNotAlreadyThere (decodeMountPoint (fields[1]));
    }

    mountPoints.sort (true);

    juce::Array<juce::File> roots;

    for (const auto& path : mountPoints)
        roots.add (juce::File (path));

    return roots;
}

#include "RunRecord.h"

#include "SupportRecord.h"

namespace
{
    // A value's text as lines of the block: control characters blanked, every line after the
    // first indented beneath, so that nothing from outside can start a block or break a line.
    juce::String asBlockLines (const juce::String& value)
    {
        auto kept = value;

        if (kept.length() > supportRecord::valueLimit)
            kept = kept.substring (0, supportRecord::valueLimit) + " [" + juce::String (value.length() - supportRecord::valueLimit) + " more characters]";

        juce::StringArray lines;
        lines.addLines (kept);
        lines.removeEmptyStrings (false);

        juce::String result;

        for (int i = 0; i < lines.size(); ++i)
        {
            juce::String line;

            for (auto character : lines[i])
                line += (character < 0x20 || character == 0x7f) ? juce::juce_wchar (' ') : character;

            result << (i == 0 ? "" : "\n        | ") << line.trimEnd();
        }

        return result;
    }
}

RunRecord::RunRecord (const juce::String& heading)
    : text (supportRecord::blockStart + asBlockLines (heading) + "\n")
{
}

void RunRecord::addFact (const juce::String& name, const juce::String& value)
{
    text << name << ": " << asBlockLines (value) << "\n";
}

void RunRecord::addStep (juce::int64 millisecondsSinceStart, const juce::String& stepText)
{
    text << "+" << juce::String (millisecondsSinceStart).paddedLeft (' ', 6) << " ms  " << asBlockLines (stepText) << "\n";
}

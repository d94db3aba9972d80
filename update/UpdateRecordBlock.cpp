#include "UpdateRecordBlock.h"

#include "UpdateRecord.h"

namespace
{
    // A value's text as lines of the block: control characters blanked, every line after the
    // first indented beneath, so that nothing from outside can start a block or break a line.
    juce::String asBlockLines (const juce::String& value)
    {
        auto kept = value;

        if (kept.length() > updateRecord::valueLimit)
            kept = kept.substring (0, updateRecord::valueLimit) + " [" + juce::String (value.length() - updateRecord::valueLimit) + " more characters]";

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

UpdateRecordBlock::UpdateRecordBlock (const juce::String& heading)
    : text (updateRecord::blockStart + asBlockLines (heading) + "\n")
{
}

void UpdateRecordBlock::addFact (const juce::String& name, const juce::String& value)
{
    text << name << ": " << asBlockLines (value) << "\n";
}

void UpdateRecordBlock::addStep (juce::int64 millisecondsSinceStart, const juce::String& stepText)
{
    text << "+" << juce::String (millisecondsSinceStart).paddedLeft (' ', 6) << " ms  " << asBlockLines (stepText) << "\n";
}

/*
 * Picks the PRETTY_NAME line out of the text and undoes its shell quoting.
 */
#include "OsRelease.h"

namespace
{
    juce::String unquote (const juce::String& value)
    {
        const auto quote = value[0];

        // An empty value has the null character here and so comes back empty.
        if (quote != '"' && quote != '\'')
            return value.trim();

        juce::String text;
        auto c = value.getCharPointer();

        for (++c; ! c.isEmpty() && *c != quote; ++c)
        {
            // Skipping the backslash keeps the character after it, even a quote that would
            // otherwise end the loop.
            if (quote == '"' && *c == '\\' && juce::String ("\"$`\\").containsChar (*(c + 1)))
                ++c;

            text += *c;
        }

        return text;
    }
}

juce::String readPrettyName (const juce::String& osRelease)
{
    juce::StringArray lines;
    lines.addLines (osRelease);

    for (const auto& line : lines)
        if (line.startsWith ("PRETTY_NAME="))
            return unquote (line.fromFirstOccurrenceOf ("=", false, false));

    return {};
}

/*
 * Takes a system's display name from os-release text: the first PRETTY_NAME line decides, and its
 * value is freed of shell-style quoting.
 */
#include "OsRelease.h"

namespace
{
    juce::String unquote (const juce::String& value)
    {
        // An empty value yields a null character here and so takes the unquoted path.
        const auto quote = value[0];

        if (quote != '"' && quote != '\'')
            return value.trim();

        juce::String text;

        for (int i = 1; i < value.length(); ++i)
        {
            const auto c = value[i];

            if (c == quote)
                break;

            // In double quotes, "a\$b" gives a$b; in single quotes the backslash stays.
            if (quote == '"' && c == '\\' && juce::String ("\"$`\\").containsChar (value[i + 1]))
                text += value[++i];
            else
                text += c;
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

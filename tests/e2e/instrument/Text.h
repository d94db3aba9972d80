#pragma once

#include <cctype>
#include <string>

// Windows names (COM5, E:, .UF2) compared and linked the way Wine keeps them: in lower case.
inline std::string lower (std::string text)
{
    for (auto& c : text)
        c = static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
    return text;
}

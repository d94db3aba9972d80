#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// Table rows are listed under their own description instead of gtest's byte dump of the
// parameter. The index keeps names unique where two descriptions reduce to the same text.
inline std::string rowName (size_t index, const char* text)
{
    std::string name = std::to_string (index) + "_";

    for (auto* c = text != nullptr ? text : "null"; *c != 0; ++c)
        name += std::isalnum (static_cast<unsigned char> (*c)) != 0 && static_cast<unsigned char> (*c) < 0x80 ? *c : '_';

    return name;
}

template <typename Row>
auto rowNameFrom (const char* Row::*text)
{
    return [text] (const testing::TestParamInfo<Row>& info) { return rowName (info.index, info.param.*text); };
}

inline std::string rowNameOf (const testing::TestParamInfo<const char*>& info)
{
    return rowName (info.index, info.param);
}

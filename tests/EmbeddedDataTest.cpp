#include "EmbeddedData.h"
#include "Uf2Image.h"
#include "support/RowName.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
    struct Lookup
    {
        const char* name;
        const char* expectedData;
        int expectedSize;
    };

    class NamedResourceLookup : public testing::TestWithParam<Lookup>
    {};

    TEST_P (NamedResourceLookup, GivesDataAndCountOrNullAndZero)
    {
        const auto& lookup = GetParam();
        int size = -7; // must be overwritten on every call

        EXPECT_EQ (EmbeddedData::getNamedResource (lookup.name, size), lookup.expectedData);
        EXPECT_EQ (size, lookup.expectedSize);
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Names, NamedResourceLookup, testing::Values (
        Lookup { "VorlanRX47_uf2",  EmbeddedData::VorlanRX47_uf2,  239616 },
        Lookup { "RX47_Header_png", EmbeddedData::RX47_Header_png, 28523 },
        Lookup { "RX47_icon_png",   EmbeddedData::RX47_icon_png,   42232 },
        Lookup { nullptr,           nullptr, 0 },
        Lookup { "",                nullptr, 0 },
        Lookup { "VorlanRX47.uf2",  nullptr, 0 },   // the file name, not the resource name
        Lookup { "rx47_icon_png",   nullptr, 0 },   // names are case-sensitive
        Lookup { "\xc3\xa9",        nullptr, 0 }),
        rowNameFrom (&Lookup::name));
    // clang-format on

    TEST (EmbeddedData, CountConstantsMatchTheInputFiles)
    {
        EXPECT_EQ (EmbeddedData::VorlanRX47_uf2Size, 239616);
        EXPECT_EQ (EmbeddedData::RX47_Header_pngSize, 28523);
        EXPECT_EQ (EmbeddedData::RX47_icon_pngSize, 42232);
    }

    TEST (EmbeddedData, CountIsOverwrittenAfterAFailedLookup)
    {
        int size = 0;
        ASSERT_NE (EmbeddedData::getNamedResource ("VorlanRX47_uf2", size), nullptr);
        ASSERT_EQ (size, 239616);

        EXPECT_EQ (EmbeddedData::getNamedResource ("nothing", size), nullptr);
        EXPECT_EQ (size, 0);
    }

    // The lookup matches by hash alone (h * 31 + byte, the byte read as signed), so names built
    // to collide with a resource name find that resource. The second holds a byte above 0x7F:
    // 'h' * 31 + (signed) 0xF4 == 'f' * 31 + '2', which an unsigned reading would miss.
    TEST (EmbeddedData, LookupIsByTheSignedByteHashAlone)
    {
        for (const char* collidingName : { "VorlanRX47_ueQ", "VorlanRX47_uh\xf4" })
        {
            int size = 0;
            EXPECT_EQ (EmbeddedData::getNamedResource (collidingName, size), EmbeddedData::VorlanRX47_uf2) << collidingName;
            EXPECT_EQ (size, 239616);
        }
    }

    TEST (EmbeddedData, FirmwareIsAnImageTheBootRomFlashesWholeAndStarts)
    {
        const auto* image = reinterpret_cast<const std::uint8_t*> (EmbeddedData::VorlanRX47_uf2);
        const auto reading = uf2::readFirmware ({ image, image + EmbeddedData::VorlanRX47_uf2Size });

        EXPECT_EQ (reading.fault, "");
        EXPECT_EQ (reading.blocks, 468u);
        EXPECT_EQ (reading.flash.size(), 468u);
    }
}

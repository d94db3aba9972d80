#include "EmbeddedData.h"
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

    class NamedResourceLookup : public testing::TestWithParam<Lookup> {};

    TEST_P (NamedResourceLookup, GivesDataAndCountOrNullAndZero)
    {
        const auto& lookup = GetParam();
        int size = -7;   // must be overwritten on every call

        EXPECT_EQ (EmbeddedData::getNamedResource (lookup.name, size), lookup.expectedData);
        EXPECT_EQ (size, lookup.expectedSize);
    }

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

    // A block of the firmware image, read as the RP2040's bootloader reads it.
    uint32_t wordAt (const char* data, size_t offset)
    {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | (uint8_t) data[offset + (size_t) i];
        return value;
    }

    TEST (EmbeddedData, FirmwareIsWholeRp2040Uf2BlocksInOrder)
    {
        const auto* image = EmbeddedData::VorlanRX47_uf2;
        const auto size = (size_t) EmbeddedData::VorlanRX47_uf2Size;
        ASSERT_EQ (size % 512, 0u);

        const auto blocks = size / 512;

        for (size_t block = 0; block < blocks; ++block)
        {
            const auto base = block * 512;
            SCOPED_TRACE ("block " + std::to_string (block));
            EXPECT_EQ (wordAt (image, base + 0), 0x0A324655u);
            EXPECT_EQ (wordAt (image, base + 4), 0x9E5D5157u);
            EXPECT_EQ (wordAt (image, base + 8), 0x00002000u);
            EXPECT_EQ (wordAt (image, base + 12), 0x10000000u + 256u * block);
            EXPECT_EQ (wordAt (image, base + 16), 256u);
            EXPECT_EQ (wordAt (image, base + 20), block);
            EXPECT_EQ (wordAt (image, base + 24), blocks);
            EXPECT_EQ (wordAt (image, base + 28), 0xE48BFF56u);
            EXPECT_EQ (wordAt (image, base + 508), 0x0AB16F30u);
        }
    }
}

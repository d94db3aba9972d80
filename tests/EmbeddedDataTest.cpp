#include "EmbeddedData.h"
#include "Uf2Image.h"
#include "support/RowName.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
    // The input file as the build found it in resources/: whatever image the maker has put
    // there, the program must carry it byte for byte.
    juce::MemoryBlock inputFile (const char* fileName)
    {
        juce::MemoryBlock bytes;
        juce::File (RX47_RESOURCES_DIR).getChildFile (fileName).loadFileAsData (bytes);
        return bytes;
    }

    struct Lookup
    {
        const char* name;
        const char* expectedData;
        const char* inputFileName; // whose bytes the lookup gives, or nullptr for none
    };

    class NamedResourceLookup : public testing::TestWithParam<Lookup>
    {};

    TEST_P (NamedResourceLookup, GivesTheInputFileOrNullAndZero)
    {
        const auto& lookup = GetParam();
        int size = -7; // must be overwritten on every call

        const auto* data = EmbeddedData::getNamedResource (lookup.name, size);
        EXPECT_EQ (data, lookup.expectedData);

        if (lookup.inputFileName == nullptr)
        {
            EXPECT_EQ (size, 0);
            return;
        }

        const auto input = inputFile (lookup.inputFileName);
        ASSERT_GT (input.getSize(), 0u) << lookup.inputFileName;
        EXPECT_EQ (juce::MemoryBlock (data, static_cast<size_t> (size)), input);
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Names, NamedResourceLookup, testing::Values (
        Lookup { "VorlanRX47_uf2",  EmbeddedData::VorlanRX47_uf2,  "VorlanRX47.uf2" },
        Lookup { "RX47_Header_png", EmbeddedData::RX47_Header_png, "RX47_Header.png" },
        Lookup { "RX47_icon_png",   EmbeddedData::RX47_icon_png,   "RX47_icon.png" },
        Lookup { nullptr,           nullptr, nullptr },
        Lookup { "",                nullptr, nullptr },
        Lookup { "VorlanRX47.uf2",  nullptr, nullptr },   // the file name, not the resource name
        Lookup { "rx47_icon_png",   nullptr, nullptr },   // names are case-sensitive
        Lookup { "\xc3\xa9",        nullptr, nullptr }),
        rowNameFrom (&Lookup::name));
    // clang-format on

    TEST (EmbeddedData, CountConstantsMatchTheInputFiles)
    {
        EXPECT_EQ (static_cast<size_t> (EmbeddedData::VorlanRX47_uf2Size), inputFile ("VorlanRX47.uf2").getSize());
        EXPECT_EQ (static_cast<size_t> (EmbeddedData::RX47_Header_pngSize), inputFile ("RX47_Header.png").getSize());
        EXPECT_EQ (static_cast<size_t> (EmbeddedData::RX47_icon_pngSize), inputFile ("RX47_icon.png").getSize());
    }

    TEST (EmbeddedData, CountIsOverwrittenAfterAFailedLookup)
    {
        int size = 0;
        ASSERT_NE (EmbeddedData::getNamedResource ("VorlanRX47_uf2", size), nullptr);
        ASSERT_EQ (size, EmbeddedData::VorlanRX47_uf2Size);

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
            EXPECT_EQ (size, EmbeddedData::VorlanRX47_uf2Size);
        }
    }

    // Whole blocks, each one page of the image: nothing of the file is left out of the flash.
    TEST (EmbeddedData, FirmwareIsAnImageTheBootRomFlashesWholeAndStarts)
    {
        const auto* image = reinterpret_cast<const std::uint8_t*> (EmbeddedData::VorlanRX47_uf2);
        const auto reading = uf2::readFirmware ({ image, image + EmbeddedData::VorlanRX47_uf2Size });
        const auto blocksInFile = static_cast<std::size_t> (EmbeddedData::VorlanRX47_uf2Size) / uf2::blockSize;

        EXPECT_EQ (reading.fault, "");
        EXPECT_EQ (EmbeddedData::VorlanRX47_uf2Size % static_cast<int> (uf2::blockSize), 0);
        EXPECT_EQ (reading.blocks, blocksInFile);
        EXPECT_EQ (reading.flash.size(), blocksInFile);
    }
}

/*
 * Checks the reading and comparing of UF2 images on one small image built in memory. soundImage
 * makes four valid blocks, a row's function damages them, and both uf2::read and the stricter
 * uf2::readFirmware must then name the expected fault or give the flash pages by address. The
 * comparison starts from the flash of the same sound image and changes its pages instead.
 */
#include "Uf2Image.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    using Bytes = std::vector<std::uint8_t>;

    // Writes a 32-bit word lowest byte first, whatever the machine's own byte order. index counts
    // words within the block: block 1, index 3 is bytes 524 to 527. Nothing checks the range, so
    // the block must already exist in bytes.
    void putWord (Bytes& bytes, std::size_t block, std::size_t index, std::uint32_t value)
    {
        for (std::size_t i = 0; i < 4; ++i)
            bytes[block * uf2::blockSize + index * 4 + i] = static_cast<std::uint8_t> (value >> (8 * i));
    }

    // Wraps at 256: block 3, offset 5 gives 98, and block 1, offset 255 gives 30. At the same
    // offset the four pages hold different values, so a swapped page shows.
    std::uint8_t payloadByte (std::uint32_t block, std::size_t offset)
    {
        return static_cast<std::uint8_t> (block * 31 + offset);
    }

    // The boot2 of a sound image starts the program: its CRC sits after its first 252 bytes.
    void sealBoot2 (Bytes& bytes)
    {
        // The payload starts at byte 32, which is word 8, and 252 / 4 is 63, so the CRC goes into
        // word 71, the last of the first page, in place of four pattern bytes.
        putWord (bytes, 0, 8 + uf2::boot2CrcOffset / 4, uf2::boot2Crc (bytes.data() + 32, uf2::boot2CrcOffset));
    }

    // Four consecutive pages from the start of flash, each byte telling its page and offset.
    Bytes soundImage()
    {
        const std::uint32_t blocks = 4;
        // The zeros remain in bytes 288 to 507 of each block, between the payload and the end
        // magic.
        Bytes bytes (blocks * uf2::blockSize, 0);
        for (std::uint32_t b = 0; b < blocks; ++b)
        {
            putWord (bytes, b, 0, uf2::startMagic0);
            putWord (bytes, b, 1, uf2::startMagic1);
            putWord (bytes, b, 2, uf2::flagFamilyIdPresent);
            putWord (bytes, b, 3, uf2::flashStart + b * uf2::pageSize);
            putWord (bytes, b, 4, uf2::pageSize);
            putWord (bytes, b, 5, b);
            putWord (bytes, b, 6, blocks);
            putWord (bytes, b, 7, uf2::rp2040FamilyId);
            for (std::size_t i = 0; i < uf2::pageSize; ++i)
                bytes[b * uf2::blockSize + 32 + i] = payloadByte (b, i);
            putWord (bytes, b, 127, uf2::endMagic);
        }
        // Must come after the loop, which supplies the bytes the CRC covers and would overwrite
        // the CRC itself.
        sealBoot2 (bytes);
        return bytes;
    }

    struct ReadRow
    {
        const char* what;
        std::function<void (Bytes&)> damage;
        const char* fault;                   // what read() names; empty: the image reads as sound
        const char* firmwareFault = nullptr; // what readFirmware() names, when it differs
    };

    // An empty fault with a firmwareFault marks what read() lets pass and readFirmware() does not.
    // For the page written twice both object: block 3 aims at 0x10000000, already taken by block
    // 0, while firmware needs 0x10000000 + 3 * 0x100 = 0x10000300 there. The boot2 texts stop
    // before the computed CRC, as only the beginning of a message is compared.
    const ReadRow readRows[] = {
        { "sound image", [] (Bytes&) {}, "" },
        { "no bytes", [] (Bytes& b) { b.clear(); }, "file is empty" },
        { "last byte cut off", [] (Bytes& b) { b.pop_back(); }, "size 2047 is not a multiple of 512 bytes" },
        { "first start magic", [] (Bytes& b) { putWord (b, 2, 0, 0); }, "block 2: first start magic 0x00000000, expected 0x0a324655" },
        { "second start magic", [] (Bytes& b) { putWord (b, 2, 1, 0); }, "block 2: second start magic" },
        { "end magic", [] (Bytes& b) { putWord (b, 3, 127, 0x0AB16F31); }, "block 3: end magic 0x0ab16f31" },
        { "not for main flash", [] (Bytes& b) { putWord (b, 1, 2, uf2::flagFamilyIdPresent | 1); }, "block 1: flags 0x00002001 mark the block as not for main flash" },
        { "no family flag", [] (Bytes& b) { putWord (b, 1, 2, 0); }, "block 1: flags 0x00000000 lack the family ID" },
        { "other flags beside the family's", [] (Bytes& b) { putWord (b, 2, 2, uf2::flagFamilyIdPresent | 0x8000); }, "",
          "block 2: flags 0x0000a000, expected 0x00002000" },
        { "other family", [] (Bytes& b) { putWord (b, 0, 7, 0x12345678); }, "block 0: family ID 0x12345678, expected 0xe48bff56" },
        { "unaligned address", [] (Bytes& b) { putWord (b, 1, 3, uf2::flashStart + 0x180); }, "block 1: target address 0x10000180 is not 256-byte aligned" },
        { "address below flash", [] (Bytes& b) { putWord (b, 0, 3, 0x0FFFFF00); }, "block 0: target address 0x0fffff00 is outside flash" },
        { "address past flash", [] (Bytes& b) { putWord (b, 0, 3, uf2::flashEnd); }, "block 0: target address 0x11000000 is outside flash" },
        { "page out of place", [] (Bytes& b) { putWord (b, 1, 3, uf2::flashStart + 0x1000); }, "",
          "block 1: target address 0x10001000, expected 0x10000100 (image must start at flash base and be contiguous)" },
        { "payload size", [] (Bytes& b) { putWord (b, 2, 4, 476); }, "block 2: payload size 476, expected 256" },
        { "blocks out of order", [] (Bytes& b) { putWord (b, 1, 5, 2); }, "block 1: block number field says 2" },
        { "total blocks", [] (Bytes& b) { putWord (b, 3, 6, 5); }, "block 3: total-blocks field says 5, file has 4" },
        { "page written twice", [] (Bytes& b) { putWord (b, 3, 3, uf2::flashStart); }, "block 3: target address 0x10000000 written twice",
          "block 3: target address 0x10000000, expected 0x10000300" },
        { "boot2 changed after its CRC", [] (Bytes& b) { b[32 + 10] ^= 1; }, "", "boot2 CRC stored in block 0 is " },
        { "boot2 CRC missing", [] (Bytes& b) { putWord (b, 0, 8 + 63, 0); }, "", "boot2 CRC stored in block 0 is 0x00000000, computed " },
    };

    void expectReading (const uf2::Reading& reading, const std::string& expectedFault)
    {
        if (expectedFault.empty())
        {
            EXPECT_EQ (reading.fault, "");
            EXPECT_EQ (reading.blocks, 4u);
            // A wrong count leaves this helper at once, before pages that may be absent are looked
            // up.
            ASSERT_EQ (reading.flash.size(), 4u);
            EXPECT_EQ (reading.flash.begin()->first, uf2::flashStart);
            // Page 3 is checked because no row that read() accepts touches it; one of them moves
            // page 1 away.
            EXPECT_EQ (reading.flash.at (uf2::flashStart + 3 * uf2::pageSize)[5], payloadByte (3, 5));
        }
        else
        {
            EXPECT_EQ (reading.fault.substr (0, expectedFault.size()), expectedFault);
            // A faulty image gives no pages, not even those of the blocks before the fault.
            EXPECT_TRUE (reading.flash.empty());
        }
    }

    class Uf2Read : public testing::TestWithParam<ReadRow>
    {};

    TEST_P (Uf2Read, NamesTheFirstFaultOfEitherRules)
    {
        auto bytes = soundImage();
        GetParam().damage (bytes);

        const auto& row = GetParam();
        {
            SCOPED_TRACE ("read");
            expectReading (uf2::read (bytes), row.fault);
        }
        {
            SCOPED_TRACE ("readFirmware");
            // Null means the same result as read(), while an empty string would mean sound, so the
            // choice must be made on null.
            expectReading (uf2::readFirmware (bytes), row.firmwareFault != nullptr ? row.firmwareFault : row.fault);
        }
    }

    // clang-format off
    INSTANTIATE_TEST_SUITE_P (Table, Uf2Read, testing::ValuesIn (readRows), rowNameFrom (&ReadRow::what));
    // clang-format on

    TEST (Uf2Boot2Crc, GivesTheCheckValueOfItsCrc32Variant)
    {
        const std::string check = "123456789";
        // The ASCII digits 1 to 9 are the usual check input for CRCs, and this is the value of
        // CRC-32/MPEG-2. The common CRC-32 of zlib gives 0xCBF43926, so a mix-up shows.
        EXPECT_EQ (uf2::boot2Crc (reinterpret_cast<const std::uint8_t*> (check.data()), check.size()), 0x0376E6E7u);
    }

    struct CompareRow
    {
        const char* what;
        std::function<void (uf2::Flash&)> change;
        const char* difference;
    };

    // An address is the page plus the offset in it: page 0x10000100, byte 7 gives 0x10000107. The
    // moved page is both missing at 0x10000200 and extra at 0x10001000, and the missing one must
    // be named.
    const CompareRow compareRows[] = {
        { "same", [] (uf2::Flash&) {}, "" },
        { "one byte", [] (uf2::Flash& f) { f[uf2::flashStart + 0x100][7] ^= 1; }, "flash differs from the reference at 0x10000107" },
        { "last page missing", [] (uf2::Flash& f) { f.erase (uf2::flashStart + 0x300); }, "page 0x10000300 of the reference image is missing" },
        { "first page missing", [] (uf2::Flash& f) { f.erase (uf2::flashStart); }, "page 0x10000000 of the reference image is missing" },
        { "extra page", [] (uf2::Flash& f) { f[uf2::flashStart + 0x400] = {}; }, "page 0x10000400 is not in the reference image" },
        { "page moved", [] (uf2::Flash& f) { f[uf2::flashStart + 0x1000] = f[uf2::flashStart + 0x200]; f.erase (uf2::flashStart + 0x200); },
          "page 0x10000200 of the reference image is missing" },
    };

    TEST (Uf2Compare, NamesTheFirstDifference)
    {
        const auto reference = uf2::read (soundImage()).flash;

        for (const auto& row : compareRows)
        {
            // A fresh copy for each row keeps the changes from piling up.
            auto received = reference;
            row.change (received);
            EXPECT_EQ (uf2::compare (received, reference), row.difference) << row.what;
        }
    }
}

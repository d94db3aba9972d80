/*
 * Checks the UF2 reader and the flash comparison with tables of small, named changes. Each reader
 * row damages a fresh four-block image and gives the start of the fault text it must cause; each
 * comparison row changes a copy of the sound flash and gives the exact difference. A last test
 * runs the reader on the real firmware file named by RX47_FIRMWARE_FILE.
 */
#include "Uf2Image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace
{
    using Bytes = std::vector<std::uint8_t>;

    // Stores the value lowest byte first, the order in which the reader joins it. The block must
    // already exist in bytes, as nothing here grows the vector.
    void putWord (Bytes& bytes, std::size_t block, std::size_t index, std::uint32_t value)
    {
        for (std::size_t i = 0; i < 4; ++i)
            bytes[block * uf2::blockSize + index * 4 + i] = static_cast<std::uint8_t> (value >> (8 * i));
    }

    // Four consecutive pages from the start of flash, each byte telling its page and offset.
    Bytes soundImage (std::uint32_t blocks = 4)
    {
        // Zero-filled, so the bytes between the end of the payload (offset 288) and the end magic
        // (offset 508) stay 0.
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
            // The step of 31 gives neighbouring pages different bytes at the same offset, so a
            // page stored under the wrong address shows. Values wrap at 256.
            for (std::size_t i = 0; i < uf2::pageSize; ++i)
                bytes[b * uf2::blockSize + 32 + i] = static_cast<std::uint8_t> (b * 31 + i);
            putWord (bytes, b, 127, uf2::endMagic);
        }
        return bytes;
    }

    // One case for the reader: damage edits a sound image in place, and fault is compared as a
    // prefix of the reported text.
    struct ReadRow
    {
        const char* what;
        std::function<void (Bytes&)> damage;
        const char* fault;   // empty: the image reads as sound
    };

    // Each row breaks one thing in an image of 4 blocks (2048 bytes) and leaves the rest sound, so
    // that the check it aims at is the first to fail. A new check in the reader needs a row of its
    // own here.
    const ReadRow readRows[] = {
        { "sound image", [] (Bytes&) {}, "" },
        { "no bytes", [] (Bytes& b) { b.clear(); }, "no bytes" },
        { "last byte cut off", [] (Bytes& b) { b.pop_back(); }, "2047 bytes is not a whole number of 512-byte blocks" },
        { "first start magic", [] (Bytes& b) { putWord (b, 2, 0, 0); }, "block 2: first start magic 0x00000000, expected 0x0A324655" },
        { "second start magic", [] (Bytes& b) { putWord (b, 2, 1, 0); }, "block 2: second start magic" },
        { "end magic", [] (Bytes& b) { putWord (b, 3, 127, 0x0AB16F31); }, "block 3: end magic 0x0AB16F31" },
        { "not for main flash", [] (Bytes& b) { putWord (b, 1, 2, uf2::flagFamilyIdPresent | 1); }, "block 1: flags 0x00002001 mark the block as not for main flash" },
        { "no family flag", [] (Bytes& b) { putWord (b, 1, 2, 0); }, "block 1: flags 0x00000000 lack the family ID" },
        { "other family", [] (Bytes& b) { putWord (b, 0, 7, 0x12345678); }, "block 0: family ID 0x12345678, expected 0xE48BFF56" },
        { "unaligned address", [] (Bytes& b) { putWord (b, 1, 3, uf2::flashStart + 0x180); }, "block 1: target address 0x10000180 is not 256-byte aligned" },
        { "address below flash", [] (Bytes& b) { putWord (b, 0, 3, 0x0FFFFF00); }, "block 0: target address 0x0FFFFF00 is outside flash" },
        { "address past flash", [] (Bytes& b) { putWord (b, 0, 3, uf2::flashEnd); }, "block 0: target address 0x11000000 is outside flash" },
        { "payload size", [] (Bytes& b) { putWord (b, 2, 4, 476); }, "block 2: payload size 476, expected 256" },
        { "blocks out of order", [] (Bytes& b) { putWord (b, 1, 5, 2); }, "block 1: block number 2, expected 1" },
        { "total blocks", [] (Bytes& b) { putWord (b, 3, 6, 5); }, "block 3: total blocks 5, expected 4" },
        { "page written twice", [] (Bytes& b) { putWord (b, 3, 3, uf2::flashStart); }, "block 3: target address 0x10000000 written twice" },
    };

    // GoogleTest finds this overload through the row's type and prints the row's name in failure
    // messages instead of its raw bytes.
    void PrintTo (const ReadRow& row, std::ostream* out)  { *out << row.what; }

    // Its instances run under the suite name Table/Uf2Read, apart from the plain Uf2Read test
    // further down.
    class Uf2Read : public testing::TestWithParam<ReadRow> {};

    TEST_P (Uf2Read, NamesTheFirstFault)
    {
        auto bytes = soundImage();
        GetParam().damage (bytes);

        const auto reading = uf2::read (bytes);
        const std::string expected = GetParam().fault;

        // An empty expectation needs its own branch, because as a prefix it would match any fault.
        if (expected.empty())
        {
            EXPECT_EQ (reading.fault, "");
            EXPECT_EQ (reading.blocks, 4u);
            ASSERT_EQ (reading.flash.size(), 4u);
            EXPECT_EQ (reading.flash.begin()->first, uf2::flashStart);
            // The last entry has the highest address, so it is page 3, where byte 5 is 3 * 31 + 5
            // = 98.
            EXPECT_EQ (reading.flash.rbegin()->second[5], static_cast<std::uint8_t> (3 * 31 + 5));
        }
        else
        {
            // Comparing only the start lets a row leave out the tail of a message, as the "second
            // start magic" row does. A shorter fault is returned whole by substr and simply fails
            // to match.
            EXPECT_EQ (reading.fault.substr (0, expected.size()), expected);
            // Rows that damage block 3 fail after three pages have been stored, so this also
            // proves that partial results are dropped.
            EXPECT_TRUE (reading.flash.empty());
        }
    }

    INSTANTIATE_TEST_SUITE_P (Table, Uf2Read, testing::ValuesIn (readRows),
                              [] (const testing::TestParamInfo<ReadRow>& info)
                              {
                                  std::string name;
                                  // GoogleTest accepts only letters, digits and underscores here,
                                  // so "last byte cut off" becomes last_byte_cut_off. Names must
                                  // still be unique after the replacement.
                                  for (const char* c = info.param.what; *c != 0; ++c)
                                      name += std::isalnum (static_cast<unsigned char> (*c)) ? *c : '_';
                                  return name;
                              });

    struct CompareRow
    {
        const char* what;
        std::function<void (uf2::Flash&)> change;
        const char* difference;
    };

    // In "page moved" the page at offset 0x200 goes to 0x1000. The walk then meets 0x10000300
    // against the reference's 0x10000200, so the missing page is named before the extra one. In
    // "one byte" the XOR changes the byte whatever its value.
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
            // A fresh copy for each row keeps one row's change out of the next.
            auto received = reference;
            row.change (received);
            EXPECT_EQ (uf2::compare (received, reference), row.difference) << row.what;
        }
    }

    TEST (Uf2Read, TheEmbeddedFirmwareIsSound)
    {
        std::ifstream in (RX47_FIRMWARE_FILE, std::ios::binary);
        // Stream buffer iterators take every byte, including those that formatted input would skip
        // as white space. A file that cannot be opened gives no bytes, which fails the test with
        // "no bytes".
        const Bytes bytes { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };

        const auto reading = uf2::read (bytes);
        EXPECT_EQ (reading.fault, "");
        EXPECT_EQ (reading.blocks * uf2::blockSize, bytes.size());
        EXPECT_EQ (uf2::compare (reading.flash, reading.flash), "");
    }
}

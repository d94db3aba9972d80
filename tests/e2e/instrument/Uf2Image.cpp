/*
 * Turns the bytes of a UF2 file into a map from flash address to page, and compares two such maps.
 * The reader takes the 512-byte blocks in file order, has each one checked against its position
 * and the file's block count, and stops at the first fault with no pages kept. The comparison
 * walks both maps in address order and names the lowest address at which they differ. Faults and
 * differences come back as text, and empty text means success.
 */
#include "Uf2Image.h"

#include <cstdio>

namespace uf2
{
    std::string hex (std::uint32_t value)
    {
        char text[16];
        std::snprintf (text, sizeof (text), "0x%08X", value);
        return text;
    }

    namespace
    {
        // Counts in 32-bit words, so index 127 is bytes 508 to 511 of the block. Joining single
        // bytes, lowest first, works whatever the host's byte order or the block's alignment.
        std::uint32_t word (const std::uint8_t* block, std::size_t index)
        {
            const auto* p = block + index * 4;
            return static_cast<std::uint32_t> (p[0]) | static_cast<std::uint32_t> (p[1]) << 8
                 | static_cast<std::uint32_t> (p[2]) << 16 | static_cast<std::uint32_t> (p[3]) << 24;
        }

        // Returns empty text for a sound block. The order of the tests decides which fault is
        // named when a block has several; index and count come from the file's layout, not from
        // the block.
        std::string checkBlock (const std::uint8_t* block, std::uint32_t index, std::uint32_t count)
        {
            const auto mismatch = [] (const char* what, std::uint32_t found, std::uint32_t expected)
            {
                return std::string (what) + " " + hex (found) + ", expected " + hex (expected);
            };

            if (word (block, 0) != startMagic0)  return mismatch ("first start magic", word (block, 0), startMagic0);
            if (word (block, 1) != startMagic1)  return mismatch ("second start magic", word (block, 1), startMagic1);
            if (word (block, 127) != endMagic)   return mismatch ("end magic", word (block, 127), endMagic);

            const auto flags = word (block, 2);
            if ((flags & flagNotMainFlash) != 0)     return "flags " + hex (flags) + " mark the block as not for main flash";
            if ((flags & flagFamilyIdPresent) == 0)  return "flags " + hex (flags) + " lack the family ID";
            if (word (block, 7) != rp2040FamilyId)   return mismatch ("family ID", word (block, 7), rp2040FamilyId);

            const auto address = word (block, 3);
            if (address % pageSize != 0)
                return "target address " + hex (address) + " is not 256-byte aligned";
            // Subtracting from the end leaves room for a whole page, so 0x10FFFF00 is the last
            // address accepted. Adding the page size to the address instead could wrap round to 0.
            if (address < flashStart || address > flashEnd - pageSize)
                return "target address " + hex (address) + " is outside flash";

            if (word (block, 4) != pageSize)  return "payload size " + std::to_string (word (block, 4)) + ", expected 256";
            if (word (block, 5) != index)     return "block number " + std::to_string (word (block, 5)) + ", expected " + std::to_string (index);
            if (word (block, 6) != count)     return "total blocks " + std::to_string (word (block, 6)) + ", expected " + std::to_string (count);

            return {};
        }
    }

    Reading read (const std::vector<std::uint8_t>& bytes)
    {
        Reading reading;

        // Zero is a multiple of 512, so without this test an empty file would read as a sound
        // image of no blocks.
        if (bytes.empty())
        {
            reading.fault = "no bytes";
            return reading;
        }

        if (bytes.size() % blockSize != 0)
        {
            reading.fault = std::to_string (bytes.size()) + " bytes is not a whole number of 512-byte blocks";
            return reading;
        }

        const auto count = static_cast<std::uint32_t> (bytes.size() / blockSize);

        for (std::uint32_t index = 0; index < count; ++index)
        {
            const auto* block = bytes.data() + std::size_t { index } * blockSize;

            if (auto fault = checkBlock (block, index, count); ! fault.empty())
            {
                reading.fault = "block " + std::to_string (index) + ": " + fault;
                reading.flash.clear();
                return reading;
            }

            Page page;
            // The payload follows the eight header words (32 bytes), and checkBlock has already
            // required it to be exactly one page long.
            std::copy (block + 32, block + 32 + pageSize, page.begin());

            // emplace leaves an existing entry alone and returns false, which shows that an
            // earlier block had the same address.
            if (! reading.flash.emplace (word (block, 3), page).second)
            {
                reading.fault = "block " + std::to_string (index) + ": target address " + hex (word (block, 3)) + " written twice";
                reading.flash.clear();
                return reading;
            }
        }

        // Set only after the last block has passed, so a faulty reading keeps 0 blocks.
        reading.blocks = count;
        return reading;
    }

    std::string compare (const Flash& received, const Flash& reference)
    {
        auto r = received.begin();
        auto e = reference.begin();

        for (; r != received.end() && e != reference.end(); ++r, ++e)
        {
            if (r->first != e->first)
            {
                // Both maps are sorted, so the smaller address is the one the other map lacks.
                return r->first < e->first ? "page " + hex (r->first) + " is not in the reference image"
                                           : "page " + hex (e->first) + " of the reference image is missing";
            }

            for (std::size_t i = 0; i < pageSize; ++i)
                if (r->second[i] != e->second[i])
                    return "flash differs from the reference at " + hex (r->first + static_cast<std::uint32_t> (i));
        }

        // All shared positions matched, so at most one map still has pages, and its next one is
        // the difference.
        if (r != received.end())  return "page " + hex (r->first) + " is not in the reference image";
        if (e != reference.end()) return "page " + hex (e->first) + " of the reference image is missing";

        return {};
    }
}

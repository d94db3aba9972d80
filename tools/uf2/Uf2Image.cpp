/*
 * Turns the bytes of a UF2 file into flash pages keyed by target address, reporting the first
 * fault as text rather than throwing. Both public readers run through readBlocks, which passes
 * each 512-byte block to checkBlock; the Rules value decides whether flags and addresses must also
 * fit the stricter firmware layout. readFirmware then checks the boot2 CRC on the first page, and
 * compare walks two such page maps in address order. An empty string means success in each case,
 * and a failed reading keeps neither pages nor a block count.
 */
#include "Uf2Image.h"

#include <cstdio>

namespace uf2
{
    std::string hex (std::uint32_t value)
    {
        // "0x" plus eight digits and the terminator take 11 bytes, so any 32-bit value fits.
        char text[16];
        std::snprintf (text, sizeof (text), "0x%08x", value);
        return text;
    }

    std::uint32_t boot2Crc (const std::uint8_t* data, std::size_t size)
    {
        std::uint32_t crc = 0xFFFFFFFF;

        for (std::size_t i = 0; i < size; ++i)
        {
            // The cast comes before the shift because a byte of 0x80 or more, promoted to int,
            // would not fit once moved up 24 bits.
            crc ^= static_cast<std::uint32_t> (data[i]) << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc << 1) ^ ((crc & 0x80000000) != 0 ? 0x04C11DB7u : 0u);
        }

        return crc;
    }

    namespace
    {
        // Reads a little-endian word byte by byte, so host byte order and alignment don't matter.
        // The index counts words: 3 reads bytes 12 to 15. Nothing is bounds-checked here.
        std::uint32_t word (const std::uint8_t* bytes, std::size_t index)
        {
            const auto* p = bytes + index * 4;
            return static_cast<std::uint32_t> (p[0]) | static_cast<std::uint32_t> (p[1]) << 8
                   | static_cast<std::uint32_t> (p[2]) << 16 | static_cast<std::uint32_t> (p[3]) << 24;
        }

        enum class Rules
        {
            bootRom,
            firmware
        };

        // Returns the first broken rule, or an empty string. The block must hold all 512 bytes,
        // since word 127 ends at byte 511.
        std::string checkBlock (const std::uint8_t* block, std::uint32_t index, std::uint32_t count, Rules rules)
        {
            const auto mismatch = [] (const char* what, std::uint32_t found, std::uint32_t expected) {
                return std::string (what) + " " + hex (found) + ", expected " + hex (expected);
            };

            if (word (block, 0) != startMagic0) return mismatch ("first start magic", word (block, 0), startMagic0);
            if (word (block, 1) != startMagic1) return mismatch ("second start magic", word (block, 1), startMagic1);
            if (word (block, 127) != endMagic) return mismatch ("end magic", word (block, 127), endMagic);

            // The boot ROM skips blocks marked "not main flash", which would leave a hole.
            const auto flags = word (block, 2);
            if ((flags & flagNotMainFlash) != 0) return "flags " + hex (flags) + " mark the block as not for main flash";
            if ((flags & flagFamilyIdPresent) == 0) return "flags " + hex (flags) + " lack the family ID";
            if (rules == Rules::firmware && flags != flagFamilyIdPresent)
                return mismatch ("flags", flags, flagFamilyIdPresent);
            if (word (block, 7) != rp2040FamilyId) return mismatch ("family ID", word (block, 7), rp2040FamilyId);

            const auto address = word (block, 3);
            if (address % pageSize != 0)
                return "target address " + hex (address) + " is not 256-byte aligned";
            // The last page may start at 0x10ffff00. Subtracting from the constant avoids the wrap
            // that adding 256 to an address such as 0xffffff00 would cause.
            if (address < flashStart || address > flashEnd - pageSize)
                return "target address " + hex (address) + " is outside flash";
            // Block 3, for example, must target 0x10000300.
            if (rules == Rules::firmware && address != flashStart + index * pageSize)
                return mismatch ("target address", address, flashStart + index * pageSize)
                       + " (image must start at flash base and be contiguous)";

            if (word (block, 4) != pageSize) return "payload size " + std::to_string (word (block, 4)) + ", expected 256";
            if (word (block, 5) != index) return "block number field says " + std::to_string (word (block, 5));
            if (word (block, 6) != count)
                return "total-blocks field says " + std::to_string (word (block, 6)) + ", file has " + std::to_string (count);

            return {};
        }

        Reading readBlocks (const std::vector<std::uint8_t>& bytes, Rules rules)
        {
            Reading reading;

            if (bytes.empty())
            {
                reading.fault = "file is empty";
                return reading;
            }

            if (bytes.size() % blockSize != 0)
            {
                reading.fault = "size " + std::to_string (bytes.size()) + " is not a multiple of 512 bytes (truncated or padded file?)";
                return reading;
            }

            // At least 1 here, so a successful reading holds at least one page; readFirmware
            // relies on that when it dereferences begin().
            const auto count = static_cast<std::uint32_t> (bytes.size() / blockSize);

            for (std::uint32_t index = 0; index < count; ++index)
            {
                const auto* block = bytes.data() + std::size_t { index } * blockSize;
                auto fault = checkBlock (block, index, count, rules);

                Page page;
                // The payload follows eight header words, hence byte 32. The copy stays inside the
                // block even when checkBlock found a fault.
                std::copy (block + 32, block + 32 + pageSize, page.begin());

                // emplace refuses an address already present, which exposes duplicates; a faulty
                // block is never inserted.
                if (fault.empty() && ! reading.flash.emplace (word (block, 3), page).second)
                    fault = "target address " + hex (word (block, 3)) + " written twice";

                if (! fault.empty())
                {
                    reading.fault = "block " + std::to_string (index) + ": " + fault;
                    // Drops the pages of earlier sound blocks, so a partial image can't be used.
                    reading.flash.clear();
                    return reading;
                }
            }

            reading.blocks = count;
            return reading;
        }
    }

    Reading read (const std::vector<std::uint8_t>& bytes)
    {
        return readBlocks (bytes, Rules::bootRom);
    }

    Reading readFirmware (const std::vector<std::uint8_t>& bytes)
    {
        auto reading = readBlocks (bytes, Rules::firmware);
        if (! reading.ok())
            return reading;

        const auto& boot2 = reading.flash.begin()->second;
        // 252 / 4 picks word 63, the page's last four bytes; the CRC covers the 252 bytes before
        // it.
        const auto stored = word (boot2.data(), boot2CrcOffset / 4);
        const auto computed = boot2Crc (boot2.data(), boot2CrcOffset);

        if (stored != computed)
        {
            reading.fault = "boot2 CRC stored in block 0 is " + hex (stored) + ", computed " + hex (computed)
                            + ": the boot ROM would not start this image";
            reading.flash.clear();
            reading.blocks = 0;
        }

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
                // Keys ascend in both maps, so the smaller one can't turn up later in the other
                // map.
                return r->first < e->first ? "page " + hex (r->first) + " is not in the reference image"
                                           : "page " + hex (e->first) + " of the reference image is missing";
            }

            for (std::size_t i = 0; i < pageSize; ++i)
                if (r->second[i] != e->second[i])
                    return "flash differs from the reference at " + hex (r->first + static_cast<std::uint32_t> (i));
        }

        // At most one iterator still has pages left here.
        if (r != received.end()) return "page " + hex (r->first) + " is not in the reference image";
        if (e != reference.end()) return "page " + hex (e->first) + " of the reference image is missing";

        return {};
    }
}

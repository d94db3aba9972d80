#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the RP2040 boot ROM makes of a UF2 file written to its drive: the 256-byte flash pages
// it would program, or the first reason it would not take the file as one complete image.
namespace uf2
{
    inline constexpr std::uint32_t blockSize = 512;
    inline constexpr std::uint32_t pageSize = 256;
    inline constexpr std::uint32_t startMagic0 = 0x0A324655;
    inline constexpr std::uint32_t startMagic1 = 0x9E5D5157;
    inline constexpr std::uint32_t endMagic = 0x0AB16F30;
    inline constexpr std::uint32_t flagNotMainFlash = 0x00000001;
    inline constexpr std::uint32_t flagFamilyIdPresent = 0x00002000;
    inline constexpr std::uint32_t rp2040FamilyId = 0xE48BFF56;
    inline constexpr std::uint32_t flashStart = 0x10000000;
    inline constexpr std::uint32_t flashEnd = 0x11000000; // 16 MiB, the most the RP2040 maps
    inline constexpr std::uint32_t boot2CrcOffset = 252;  // boot2's CRC word in the first page

    using Page = std::array<std::uint8_t, pageSize>;
    using Flash = std::map<std::uint32_t, Page>; // keyed by target address

    struct Reading
    {
        std::string fault; // empty when every block is sound
        std::size_t blocks = 0;
        Flash flash;

        bool ok() const { return fault.empty(); }
    };

    // Any file the boot ROM would take whole, as a host may write it.
    Reading read (const std::vector<std::uint8_t>& bytes);

    // The firmware image that the updater carries: as read() and, further, one run of pages from
    // the start of flash, flagged with the family ID alone, whose boot2 the boot ROM would start.
    Reading readFirmware (const std::vector<std::uint8_t>& bytes);

    // The boot ROM's CRC-32 of boot2: MSB first, polynomial 0x04C11DB7, start 0xFFFFFFFF, no final XOR.
    std::uint32_t boot2Crc (const std::uint8_t* data, std::size_t size);

    // The first difference between two flash contents, or empty when they are the same.
    std::string compare (const Flash& received, const Flash& reference);

    std::string hex (std::uint32_t value);
}

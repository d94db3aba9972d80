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
    inline constexpr std::uint32_t flashEnd = 0x11000000;   // 16 MiB, the most the RP2040 maps

    using Page = std::array<std::uint8_t, pageSize>;
    using Flash = std::map<std::uint32_t, Page>;   // keyed by target address

    struct Reading
    {
        std::string fault;   // empty when every block is sound
        std::size_t blocks = 0;
        Flash flash;

        bool ok() const  { return fault.empty(); }
    };

    Reading read (const std::vector<std::uint8_t>& bytes);

    // The first difference between two flash contents, or empty when they are the same.
    std::string compare (const Flash& received, const Flash& reference);

    std::string hex (std::uint32_t value);
}

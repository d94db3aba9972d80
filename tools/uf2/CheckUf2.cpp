// Refuses a firmware image that the RP2040 boot ROM would reject or flash only in part, naming
// the first fault; the build runs it before the image is compiled into the program.
//
//   check-uf2 <file.uf2>

#include "Uf2Image.h"

#include <fstream>
#include <iostream>
#include <iterator>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: check-uf2 <file.uf2>\n";
        return 2;
    }

    const std::string name = argv[1];
    std::ifstream in (name, std::ios::binary);
    if (! in)
    {
        std::cerr << name << ": cannot be read\n";
        return 1;
    }

    const std::vector<std::uint8_t> bytes { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    const auto reading = uf2::readFirmware (bytes);

    if (! reading.ok())
    {
        std::cerr << name << ": " << reading.fault << "\n";
        return 1;
    }

    std::cout << name << ": " << reading.blocks << " blocks, " << uf2::hex (reading.flash.begin()->first) << "-"
              << uf2::hex (reading.flash.rbegin()->first + uf2::pageSize - 1) << ", boot2 CRC ok\n";
    return 0;
}

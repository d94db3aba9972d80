#pragma once

#include <filesystem>
#include <fstream>
#include <string>

// One attribute of a device's sysfs entry, written as the kernel shows it: the value on a line.
inline void writeSysfsAttribute (const std::filesystem::path& file, const std::string& value)
{
    std::ofstream (file) << value << "\n";
}

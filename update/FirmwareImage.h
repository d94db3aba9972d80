#pragma once

#include <cstddef>

// The firmware image compiled into the program: a view of bytes that live as long as the program.
struct FirmwareImage
{
    const void* data = nullptr;
    size_t size = 0;

    bool isEmpty() const { return size == 0; }
};

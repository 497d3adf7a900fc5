#pragma once

#include <cstdint>

namespace Zenvar::Engine
{

// Facts about the machine the app runs on.
class SystemInfo
{
public:
    // Bytes of memory free for the app now, as the system reports it.
    static uint64_t AvailableMemory();
    // Bytes of physical memory.
    static uint64_t SystemMemory();
};

} // namespace Zenvar::Engine

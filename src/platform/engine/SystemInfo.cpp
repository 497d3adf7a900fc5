/*
 * Answers both memory queries by multiplying a sysconf page count by the page size.
 */
#include "platform/engine/SystemInfo.h"

#include <unistd.h>

namespace Zenvar::Engine
{

namespace
{

uint64_t Pages(int which)
{
    long pages = sysconf(which);
    long size = sysconf(_SC_PAGESIZE);
    // A failed sysconf returns -1, which becomes 0 here.
    return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}

} // namespace

uint64_t SystemInfo::AvailableMemory()
{
    return Pages(_SC_AVPHYS_PAGES);
}

uint64_t SystemInfo::SystemMemory()
{
    return Pages(_SC_PHYS_PAGES);
}

} // namespace Zenvar::Engine

#include "platform/LargeTable.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace platform
{

namespace
{
std::size_t MappedBytes(std::size_t bytes)
{
    return (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
}
} // namespace

void* AllocateTable(std::size_t bytes)
{
    if (bytes < kLargePageBytes)
        return std::calloc(1, bytes);
    if (bytes > SIZE_MAX - 2 * kLargePageBytes)
        return nullptr;

    // Mapped with a large page's room to spare, then cut to a range aligned to it: the kernel backs only aligned
    // ranges with large pages. A fresh mapping reads as zeros.
    const std::size_t mapped = MappedBytes(bytes);
    void* area = mmap(nullptr, mapped + kLargePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (start + kLargePageBytes - 1) & ~(std::uintptr_t)(kLargePageBytes - 1);
    if (aligned > start)
        munmap(area, aligned - start);
    if (const std::uintptr_t tail = start + kLargePageBytes - aligned; tail > 0)
        munmap(reinterpret_cast<void*>(aligned + mapped), tail);
    // Only advice: where large pages are switched off the table is still whole, in small pages.
    madvise(reinterpret_cast<void*>(aligned), mapped, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void FreeTable(void* table, std::size_t bytes) noexcept
{
    if (table == nullptr)
        return;
    if (bytes < kLargePageBytes)
        std::free(table);
    else
        munmap(table, MappedBytes(bytes));
}

} // namespace platform

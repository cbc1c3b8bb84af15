#include "platform/LargeTable.h"

#include <cstdlib>

namespace platform
{

// Large pages need a privilege that a user's program lacks: every table comes from the heap.
void* AllocateTable(std::size_t bytes)
{
    return std::calloc(1, bytes);
}

void FreeTable(void* table, std::size_t) noexcept
{
    std::free(table);
}

} // namespace platform

#pragma once

#include <cstddef>

namespace platform
{

/** Zeroed storage for a table that a burst can grow to megabytes. Where the system offers them, tables of
    kLargePageBytes and more are backed by large pages, so that a fresh one costs a few page faults instead of one
    for every small page it fills. Null when the memory cannot be had. Any thread. */
void* AllocateTable(std::size_t bytes);

/** Gives back a table from AllocateTable; bytes as it was asked for. Null is ignored. */
void FreeTable(void* table, std::size_t bytes) noexcept;

constexpr std::size_t kLargePageBytes = 2 * 1024 * 1024;

} // namespace platform

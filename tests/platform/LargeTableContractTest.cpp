// Table storage's contract, the same cases against each system's half: zeroed, whole, and given back.
#include "platform/LargeTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
#if defined(__linux__)
/** The flags of the mapping that holds address, from the process's own map ("" when none holds it). */
std::string MappingFlags(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(maps, line);)
    {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-')
            inside = from <= at && at < to;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}
#endif
} // namespace

TEST(LargeTableContract, TablesOfEverySizeAreZeroedWholeAndGivenBack)
{
    const std::size_t sizes[] = { 64 * 8,
                                  4096,
                                  platform::kLargePageBytes - 8,
                                  platform::kLargePageBytes,
                                  platform::kLargePageBytes + 8,
                                  5 * platform::kLargePageBytes / 2 };
    for (int round = 0; round < 2; ++round) // the second round may get memory the first gave back
        for (const auto bytes : sizes)
        {
            SCOPED_TRACE(bytes);
            auto* table = static_cast<unsigned char*>(platform::AllocateTable(bytes));
            ASSERT_NE(table, nullptr);
            std::size_t nonZero = 0;
            for (std::size_t i = 0; i < bytes; ++i)
                nonZero += table[i] != 0;
            EXPECT_EQ(nonZero, 0u);
            // Every byte is the table's: writing all of them leaves the allocator whole.
            std::memset(table, 0xa5, bytes);
#if defined(__linux__)
            if (bytes >= platform::kLargePageBytes)
            {
                // Aligned to a large page and advised for them, or the system could back none with one.
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table) % platform::kLargePageBytes, 0u);
                EXPECT_NE(MappingFlags(table).find(" hg"), std::string::npos) << MappingFlags(table);
                EXPECT_NE(MappingFlags(table + bytes - 1).find(" hg"), std::string::npos);
            }
#endif
            platform::FreeTable(table, bytes);
        }
    platform::FreeTable(nullptr, 0);
    platform::FreeTable(nullptr, platform::kLargePageBytes);
}

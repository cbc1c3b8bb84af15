// The file modification time's contract, the same cases against each system's half.
#include "platform/FileTimes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

TEST(FileTimesContract, AFileHasTheTimeOfItsLastWriteInMillisecondsSince1970)
{
    testsupport::TempFolder folder("filetimes");
    const auto nowMs = [] {
        return (int64_t) std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    // Sub-second parts count: of several writes apart, not all land on a whole second.
    bool offTheSecond = false;
    int64_t previous = 0;
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const auto file = folder.WriteFile("file" + std::to_string(i), "content");
        const int64_t modified = platform::FileModificationTimeMs(file.string());
        // Seconds, not milliseconds or ticks, and on the same clock as the wall clock.
        EXPECT_LT(std::llabs(modified - nowMs()), 120000);
        EXPECT_GE(modified, previous);
        offTheSecond = offTheSecond || modified % 1000 != 0;
        previous = modified;
        std::this_thread::sleep_for(std::chrono::milliseconds(137));
    }
    EXPECT_TRUE(offTheSecond) << "the milliseconds are cut to whole seconds";

    // A later write moves the time on.
    const auto file = folder.WriteFile("rewritten", "first");
    const int64_t first = platform::FileModificationTimeMs(file.string());
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    folder.WriteFile("rewritten", "second");
    EXPECT_GT(platform::FileModificationTimeMs(file.string()), first);
}

TEST(FileTimesContract, WhatCannotBeExaminedIsZero)
{
    testsupport::TempFolder folder("filetimes");
    for (const std::string& path :
         { (folder / "absent").string(), (folder / "absent" / "below").string(), std::string() })
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(platform::FileModificationTimeMs(path), 0);
    }
}

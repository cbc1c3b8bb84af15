// Threads that make and drop the engine's messages keep the last allocations for their next message and hand
// them back as they end. Under MinGW that hand-back once ran after the thread's storage was freed: the heap broke
// and the next thread to end crashed inside it (the engine then never finished its disconnect).
#include "platform/Thread.h"
#include "protocol/CNMMessages.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
/** What a receiving thread does: messages of several sizes made and dropped, a chunk's payload kept. */
void UseMessages()
{
    for (int round = 0; round < 50; ++round)
    {
        std::vector<CNM::BaseMsg*> made;
        made.push_back(new CNM::MsgTest());
        made.push_back(new CNM::MsgQueryGeneralPurposeString());
        auto* chunk = new CNM::MsgFileChunkReply();
        chunk->m_Data.ensureCapacity(960 + round);
        made.push_back(chunk);
        for (auto* message : made)
            delete message;
    }
}

bool HeapsAreWhole()
{
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    for (DWORD i = 0; i < count && i < 64; ++i)
        if (! HeapValidate(heaps[i], 0, nullptr))
            return false;
    return true;
}
} // namespace

TEST(MessageThreads, ThreadsThatRecycledMessagesEndWithTheHeapWhole)
{
    // Threads of the engine's own start and threads the C++ library started, side by side.
    struct Started
    {
        std::mutex lock; // guards ids
        std::vector<DWORD> ids;
        static void Run(void* argument)
        {
            auto* started = static_cast<Started*>(argument);
            {
                std::lock_guard<std::mutex> l(started->lock);
                started->ids.push_back(GetCurrentThreadId());
            }
            UseMessages();
        }
        size_t Count()
        {
            std::lock_guard<std::mutex> l(lock);
            return ids.size();
        }
    } started;
    constexpr size_t kDetached = 8;
    for (size_t i = 0; i < kDetached; ++i)
    {
        platform::ThreadHandle handle;
        ASSERT_TRUE(platform::StartDetachedThread("messages", &Started::Run, &started, handle));
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back(UseMessages);
    for (auto& thread : threads)
        thread.join();

    // Every detached thread wholly ended, its last steps included (one gone already cannot be opened).
    for (int i = 0; i < 1000 && started.Count() < kDetached; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(started.Count(), kDetached);
    for (const DWORD id : started.ids)
        if (HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id))
        {
            EXPECT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0) << "thread " << id << " never ended";
            CloseHandle(thread);
        }
    UseMessages();
    EXPECT_TRUE(HeapsAreWhole());
}

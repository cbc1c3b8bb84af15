// The engine threads table: a thread's row while it runs and after it is gone, a new thread at a dead thread's
// address with its own name and id, a kill report, and the cap on the rows of ended threads.
#include "protocol/CNMTime.h"
#include "protocol/CNMWorkingThread.h"
#include "tests/tool/header/ShellFixture.h"
#include "tool/diagnostics/Diag_Threads.h"

#include <new>

namespace
{
using Item = Diag_Threads::ThreadMonitor::Item;

class Ticker : public CNM::TimerThread
{
public:
    explicit Ticker(const char* name) : CNM::TimerThread(name) { setPeriod(5); }
    ~Ticker() override { stopThread(5000); }

protected:
    void OnTimer(uint32_t) override {}
};

/** A thread that ignores every stop request until the test lets it go. */
class Stubborn : public CNM::WorkingThread
{
public:
    Stubborn() : CNM::WorkingThread("Stubborn") {}
    ~Stubborn() override { stopThread(5000); }
    std::atomic<bool> release { false };

protected:
    void run() override
    {
        while (! release)
            CNM::SleepMs(1);
    }
};

class ThreadsTest : public shelltest::ShellTest
{
protected:
    /** The newest record of a thread object, live or not; an empty one when there is none. */
    Item Find(const void* thread)
    {
        auto& monitor = m_Panel.GetMonitor();
        for (int i = monitor.GetNumItems(); --i >= 0;)
            if (monitor.GetItem(i).thread == thread)
                return monitor.GetItem(i);
        return {};
    }

    /** The monitor looks at the threads when the registry reports something: a thread object that comes and
        goes makes it look. */
    void Poke() { Ticker poke("poke"); }

    int CountDestroyed()
    {
        int n = 0;
        for (int i = 0; i < m_Panel.GetMonitor().GetNumItems(); ++i)
            n += m_Panel.GetMonitor().GetItem(i).IsDestroyed() ? 1 : 0;
        return n;
    }

    Diag_Threads m_Panel;
};

TEST_F(ThreadsTest, ARunningThreadAndItsRowAfterItIsGone)
{
    m_Panel.StartMonitoring();
    auto ticker = std::make_unique<Ticker>("CNM:Ticker");
    const void* address = ticker.get();
    ASSERT_TRUE(ticker->startThread());
    ASSERT_TRUE(m_Loop.RunUntil([&] {
        Poke();
        return Find(address).running && Find(address).status == "0x1";
    }));

    const auto row = Find(address);
    EXPECT_EQ(row.name, "CNM:Ticker");
    EXPECT_NE(row.id, 0u);
    EXPECT_EQ(row.id, ticker->getThreadId());
    EXPECT_EQ(Diag_Threads::GetCellText(row, Diag_Threads::CID_ID),
              "0x" + juce::String::toHexString((juce::int64) row.id));
    EXPECT_EQ(Diag_Threads::GetCellText(row, Diag_Threads::CID_Running), "*");
    EXPECT_EQ(Diag_Threads::GetCellText(row, Diag_Threads::CID_Killed), "");
    EXPECT_TRUE(Diag_Threads::GetCellText(row, Diag_Threads::CID_Address).startsWith("0x"));

    ticker->stopThread(5000);
    ticker.reset();
    const auto gone = Find(address);
    EXPECT_EQ(gone.status, "Destroyed");
    EXPECT_EQ(gone.name, "CNM:Ticker");
    EXPECT_TRUE(gone.stopRequested) << "the last flags stay";
    // The table follows on the message thread.
    EXPECT_TRUE(m_Loop.RunUntil([&] { return m_Panel.GetTable().getNumRows() == m_Panel.GetMonitor().GetNumItems(); }));
}

TEST_F(ThreadsTest, ANewThreadAtADeadThreadsAddressHasItsOwnNameAndId)
{
    alignas(Ticker) unsigned char storage[sizeof(Ticker)];
    auto* first = new (storage) Ticker("first");
    ASSERT_TRUE(first->startThread());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return Find(storage).id != 0; }));
    const auto firstId = Find(storage).id;
    first->~Ticker();
    const int rowsAfterFirst = m_Panel.GetMonitor().GetNumItems();
    ASSERT_EQ(m_Panel.GetMonitor().GetItem(rowsAfterFirst - 1).thread, (const void*) storage);

    auto* second = new (storage) Ticker("second");
    ASSERT_TRUE(second->startThread());
    ASSERT_TRUE(m_Loop.RunUntil([&] {
        Poke();
        return Find(storage).id != 0 && Find(storage).running;
    }));
    const auto row = Find(storage);
    EXPECT_EQ(row.name, "second");
    EXPECT_EQ(row.id, second->getThreadId());
    EXPECT_NE(row.id, firstId);
    // Besides the rows of the pokes, which are gone too.
    EXPECT_EQ(Find(storage).name, "second");
    EXPECT_EQ(m_Panel.GetMonitor().GetItem(rowsAfterFirst - 1).name, "first");
    EXPECT_EQ(m_Panel.GetMonitor().GetItem(rowsAfterFirst - 1).status, "Destroyed");
    second->~Ticker();
}

TEST_F(ThreadsTest, AKilledThreadIsMarked)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot follow the unwinding of a cancelled thread";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "the sanitizers cannot follow the unwinding of a cancelled thread";
#endif
#endif
    auto stubborn = std::make_unique<Stubborn>();
    ASSERT_TRUE(stubborn->startThread());
    ASSERT_TRUE(m_Loop.RunUntil([&] {
        Poke();
        return Find(stubborn.get()).running;
    }));
    stubborn->stopThread(20);
    const auto row = Find(stubborn.get());
    EXPECT_TRUE(row.killed);
    EXPECT_EQ(Diag_Threads::GetCellText(row, Diag_Threads::CID_Killed), "*");
    stubborn.reset();
}

TEST_F(ThreadsTest, RowsOfEndedThreadsAreCapped)
{
    const int before = CountDestroyed();
    for (int i = 0; i < Diag_Threads::ThreadMonitor::MaxDestroyedItems + 5; ++i)
        Ticker never("never started");
    EXPECT_EQ(CountDestroyed(), Diag_Threads::ThreadMonitor::MaxDestroyedItems);
    EXPECT_GE(CountDestroyed(), before);
}
} // namespace

// The engine threads table while an engine in a test namespace connects and disconnects again and again: the
// threads of each connection leave "Destroyed" rows, the live rows are the registered threads, and a reader
// on another thread copies rows meanwhile (run under ThreadSanitizer too).
#include "protocol/CNMWorkingThread.h"
#include "tests/protocol/EngineTestSupport.h"
#include "tests/protocol/NetworkTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tool/diagnostics/Diag_Threads.h"

#include <atomic>
#include <thread>

namespace
{
using namespace nettest;

class ThreadsReconnectTest : public testsupport::MessageLoopTest
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_NAMESPACES();
        m_Net = std::make_unique<testsupport::TestNetwork>(1);
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
    }

    int Count(Diag_Threads& panel, const juce::String& name, bool destroyed)
    {
        int n = 0;
        for (int i = 0; i < panel.GetMonitor().GetNumItems(); ++i)
        {
            const auto item = panel.GetMonitor().GetItem(i);
            n += item.name == name && item.IsDestroyed() == destroyed ? 1 : 0;
        }
        return n;
    }

    std::unique_ptr<testsupport::TestNetwork> m_Net;
};

TEST_F(ThreadsReconnectTest, EachConnectionLeavesDestroyedRowsAndTheLiveRowsAreTheRegisteredThreads)
{
    constexpr int kReconnects = 50;
    Diag_Threads panel;
    panel.StartMonitoring();

    EngineHost host;
    ASSERT_TRUE(host.Start(*m_Net, 0, "Controller"));

    std::atomic<bool> reading { true };
    std::thread reader([&] {
        // What painting does, from another thread: count and copy the rows.
        while (reading)
            for (int i = 0; i < panel.GetMonitor().GetNumItems(); ++i)
                (void) Diag_Threads::GetCellText(panel.GetMonitor().GetItem(i), Diag_Threads::CID_Status);
    });

    for (int i = 0; i < kReconnects; ++i)
    {
        host.engine->Disconnect();
        testsupport::TestNetwork::ScopedEnter enter(*m_Net, 0);
        ASSERT_TRUE(host.engine->Connect()) << i;
        m_Loop.RunFor(1);
    }
    reading = false;
    reader.join();

    EXPECT_GE(Count(panel, "CNM:TCPServer", true), kReconnects);
    EXPECT_EQ(Count(panel, "CNM:TCPServer", false), 1);

    // Every live row is a registered thread, and every registered thread has a live row.
    int live = 0;
    for (int i = 0; i < panel.GetMonitor().GetNumItems(); ++i)
        live += panel.GetMonitor().GetItem(i).IsDestroyed() ? 0 : 1;
    auto* registry = CNM::WorkingThreadManager::getInstance();
    {
        CNM::ScopedLock l(registry->GetLock());
        EXPECT_EQ(live, (int) registry->GetThreadsLocked().size());
    }

    host.engine.reset();
    EXPECT_EQ(Count(panel, "CNM:TCPServer", false), 0);
    EXPECT_TRUE(m_Loop.RunUntil([&] { return panel.GetTable().getNumRows() == panel.GetMonitor().GetNumItems(); }));
}
} // namespace

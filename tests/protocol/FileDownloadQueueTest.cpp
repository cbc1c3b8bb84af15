// The download queue on its own: its timer thread is never started, so no task runs and no peer is needed.

#include "protocol/CNMFileDownload.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using CNM::FileDownload;

class Ends : public FileDownload::Listener
{
public:
    void OnFileDownloadDone(FileDownload::Task* task, bool) override { cookies.push_back(task->cookie); }
    std::vector<void*> cookies;
};

class IdleDownload : public FileDownload
{
public:
    explicit IdleDownload(Listener* listener) : FileDownload(nullptr, listener, DeferredStart {}) {}
};

TEST(FileDownloadQueue, ACancelledTaskLeavesWithoutAnEndAndTheQueueStaysLinked)
{
    Ends ends;
    IdleDownload download(&ends);
    const auto source = CNM::InstanceID::CreateRandom();
    int cookies[5] = {};
    const auto queue = [&](int i) { return download.QueueTask(source, 257, uint32_t(i), 0, &cookies[i]); };
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(queue(i), 0u);

    // Middle, again, tail (the next task must link behind what is left), head, and the last one (the queue
    // empties and takes a new first task).
    struct Case
    {
        int cancel, queueAfter;
        bool found;
        int left;
    };
    const Case cases[] = { { 1, -1, true, 2 }, { 1, -1, false, 2 }, { 2, 3, true, 2 },
                           { 0, -1, true, 1 }, { 3, -1, true, 0 },  { -1, 4, false, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cancel);
        if (c.cancel >= 0)
            EXPECT_EQ(download.CancelTask(&cookies[c.cancel]), c.found);
        if (c.queueAfter >= 0)
            EXPECT_NE(queue(c.queueAfter), 0u);
        EXPECT_EQ(download.GetTaskCount(), c.left);
    }
    EXPECT_NE(queue(1), 0u) << "a cancelled task no longer counts as queued";
    EXPECT_EQ(download.GetTaskCount(), 2);
    EXPECT_FALSE(download.CancelTask(nullptr));
    EXPECT_TRUE(ends.cookies.empty());
}
} // namespace

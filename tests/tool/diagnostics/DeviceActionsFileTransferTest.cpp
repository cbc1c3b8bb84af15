// The "Device Actions" panel's texts and checks, its reply log's bound, and the "File Transfer" rows computed from
// made-up transfers: empty and large files, even and uneven pace, repeated offsets, the window closed. Headless.
#include "network/NetworkModelFileTransferMonitor.h"
#include "tests/support/MessageLoop.h"
#include "tool/diagnostics/Diag_DeviceAction.h"
#include "tool/diagnostics/Diag_DeviceShell.h"
#include "tool/diagnostics/Diag_FileTransfer.h"

#include <thread>
#include <vector>

namespace
{
using Transfer = NetworkModelFileTransferMonitor::Transfer;

// Calls static functions only, so it needs neither a panel nor a message loop.
TEST(DeviceActionTexts, HintsPayloadChecksAndPresenceNames)
{
    struct HintCase
    {
        int id;
        const char* hint;
    };
    // The last two entries show that a command without data and an unknown id such as 0 give the
    // same text.
    const HintCase hints[] = { { 0x8000002, "{0|1},{ip address},{subnet mask},{default gateway}" },
                               { 0x8000102, "Role name" },
                               { 0x8000103, "I/O Settings name" },
                               { 0x8000108, "Morvek Connect Patch name" },
                               { 0x800010d, "Sys I/O Settings name" },
                               { 0x8000101, "[No data needed]" },
                               { 0, "[No data needed]" } };
    for (auto& c : hints)
        EXPECT_EQ(Diag_DeviceAction::HintFor(c.id), c.hint) << c.id;

    struct PayloadCase
    {
        const char* payload;
        bool valid;
    };
    // Valid is a 0 or 1 followed by three dotted addresses, four fields in all. The refused ones
    // cover a wrong first field, a missing fourth field, a number above 255 and empty text.
    const PayloadCase payloads[] = { { "1,10.0.0.5,255.255.255.0,10.0.0.1", true },
                                     { "0,192.168.1.20,255.255.0.0,192.168.1.1", true },
                                     { "2,x", false },
                                     { "2,10.0.0.5,255.255.255.0,10.0.0.1", false },
                                     { "1,10.0.0.5,255.255.255.0", false },
                                     { "1,10.0.0.300,255.255.255.0,10.0.0.1", false },
                                     { "", false },
                                     { "yes,10.0.0.5,255.255.255.0,10.0.0.1", false } };
    for (auto& c : payloads)
        EXPECT_EQ(Diag_DeviceAction::IsValidNetworkSettings(c.payload), c.valid) << c.payload;

    // The position in this array is the status value, so the order matters; values outside 0 to 5
    // give an empty name.
    const char* const names[] = {
        "PS_PresenceRestored", "PS_Present", "PS_Lost1st", "PS_Lost", "PS_Dead1st", "PS_Dead"
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Diag_DeviceAction::PresenceStatusName(i), names[i]);
    EXPECT_EQ(Diag_DeviceAction::PresenceStatusName(6), "");
    EXPECT_EQ(Diag_DeviceAction::PresenceStatusName(-1), "");

    // The bare prompt is yellow; the same prompt with text after it, and an empty line, are white.
    EXPECT_EQ(Diag_DeviceShell::ColourOf("dev://shell/>"), juce::Colours::yellow);
    EXPECT_EQ(Diag_DeviceShell::ColourOf("dev://shell/>ps"), juce::Colours::white);
    EXPECT_EQ(Diag_DeviceShell::ColourOf(""), juce::Colours::white);
}

// The panels are JUCE components and deliver part of their work through the message loop, which
// this base provides.
class DiagnosticsPanelsTest : public testsupport::MessageLoopTest
{
};

TEST_F(DiagnosticsPanelsTest, TheReplyLogKeepsTheNewestLinesFromAnyThread)
{
    Diag_DeviceAction panel;
    panel.setSize(800, 600);
    auto& log = panel.GetReplyLog();
    std::vector<std::thread> writers;
    // Four threads add 400 lines each, 1600 in all, more than the log keeps.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&log, t] {
            for (int i = 0; i < 400; ++i)
                log.Add(juce::String(t) + ":" + juce::String(i));
        });
    for (auto& w : writers)
        w.join();
    // Added after the joins, so it is certain to be the newest line whatever order the threads
    // wrote in.
    log.Add("last");
    m_Loop.RunFor(50);
    const auto lines = log.GetLines();
    // Equality, not just an upper bound: the log must be full as well as limited.
    EXPECT_EQ(lines.size(), Diag_DeviceAction::ReplyLog::MaxLines);
    EXPECT_EQ(lines[lines.size() - 1], "last");
    EXPECT_EQ(log.getNumRows(), Diag_DeviceAction::ReplyLog::MaxLines);

    // Without a device nothing can be sent, and only the device and command rows show.
    EXPECT_FALSE(panel.GetSendButton().isEnabled());
    EXPECT_FALSE(panel.GetHintLabel().isVisible());
    EXPECT_FALSE(panel.GetPayloadEditor().isVisible());
    EXPECT_TRUE(panel.GetReplyLog().isVisible());
}

/** A transfer of `size` bytes in `step`-byte chunks, queried at these offsets and times (ms after the start). */
Transfer MakeTransfer(juce::uint32 size, int step, std::vector<std::pair<juce::uint32, int>> samples)
{
    Transfer t;
    t.device.m_Bytes[0] = 9;
    t.firmware = true;
    t.fileId = 1;
    t.size = size;
    t.chunkStep = step;
    t.deviceName = "Station";
    // An arbitrary start that is not zero, so that a mix-up of absolute times and times since the
    // start shows in the results.
    t.started = 1000000;
    for (auto& s : samples)
        t.chunks.Add(s.first, t.started + s.second, step);
    return t;
}

TEST_F(DiagnosticsPanelsTest, RowsDeriveProgressPaceAndIrregularities)
{
    struct Case
    {
        const char* what;
        Transfer transfer;
        float progress;
        // Delays are in ms between neighbouring queries. With fewer than two queries there is no
        // delay: the average is 0, shortest and longest are -1.
        int average, shortest, longest, bad, retries;
        bool histogram;
    };
    const juce::uint32 big = 50u * 1024u * 1024u;
    // In the half-read case the delays are 10 and 20, average 15; the last query plus its chunk
    // ends at half the size, and the jump to it is the one bad chunk size. In the repeated case
    // the delays are 20, 40, 10 and 10, average 20, and asking for 1000 twice counts both as a
    // retry and as a bad size. The two cases with uneven delays have a histogram, the even one has
    // none.
    const Case cases[] = {
        { "nothing queried yet", MakeTransfer(4096, 0, {}), 0.0f, 0, -1, -1, 0, 0, false },
        { "empty file", MakeTransfer(0, 0, { { 0, 10 } }), 0.0f, 0, -1, -1, 0, 0, false },
        { "50 MB half read", MakeTransfer(big, 1024, { { 0, 10 }, { 1024, 20 }, { big / 2 - 1024, 40 } }), 50.0f, 15,
          10, 20, 1, 0, true },
        { "even pace", MakeTransfer(3000, 1000, { { 0, 0 }, { 1000, 25 }, { 2000, 50 } }), 100.0f, 25, 25, 25, 0, 0,
          false },
        { "repeated offset",
          MakeTransfer(4000, 1000, { { 0, 0 }, { 1000, 20 }, { 1000, 60 }, { 2000, 70 }, { 3000, 80 } }), 100.0f, 20,
          10, 40, 1, 1, true },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Diag_FileTransfer::ItemComponent row;
        row.setSize(1200, Diag_FileTransfer::ItemComponent::Height);
        row.Update(0, c.transfer);
        EXPECT_FLOAT_EQ(row.GetProgress(), c.progress);
        EXPECT_EQ(row.GetAverageDelay(), c.average);
        EXPECT_EQ(row.GetShortestDelay(), c.shortest);
        EXPECT_EQ(row.GetLongestDelay(), c.longest);
        EXPECT_EQ(row.GetBadChunkSizes(), c.bad);
        EXPECT_EQ(row.GetRetries(), c.retries);
        EXPECT_EQ(row.HasHistogram(), c.histogram);
        // The bar turns green only at the full 100 percent.
        EXPECT_EQ(row.GetProgressColour(), c.progress < 100.0f ? juce::Colours::orange : juce::Colours::lightgreen);
        // Painting an odd or even row of any of them draws without fault.
        row.createComponentSnapshot(row.getLocalBounds());
    }

    Diag_FileTransfer::ItemComponent row;
    // With nothing queried the last query time counts as 0, and 0 minus the start of 1000000 gives
    // the odd figure expected below.
    row.Update(0, MakeTransfer(4096, 0, {}));
    EXPECT_EQ(
        row.GetTexts(),
        juce::StringArray({ "Station", "Firmware", "0.0%", "Avg inter-chunk delay: 0ms    Min: -1ms    Max: -1ms",
                            "Last chunk query @ -1000000ms", "Chunk size: 0    Bad chunk size: 0    Retries: 0" }));
    // The progress never passes 100, however far the last query reaches.
    EXPECT_FLOAT_EQ(Diag_FileTransfer::ItemComponent::ProgressOf(MakeTransfer(100, 960, { { 0, 0 } })), 100.0f);
}

TEST_F(DiagnosticsPanelsTest, ThePanelRecordsOnlyWhileMonitoringAndCleanupEmptiesIt)
{
    // Declared outside the inner block because the panel holds a pointer to it and the final check
    // reads it after the panel is gone.
    NetworkModelFileTransferMonitor monitor;
    CNM::InstanceID device;
    device.m_Bytes[0] = 3;
    {
        Diag_FileTransfer panel(&monitor);
        panel.setSize(1200, 400);

        // Closed window: a transfer leaves no record.
        monitor.InitiateFileTransfer(device, true, 7, 2000);
        monitor.OnChunkRequest(device, 7, 0);
        EXPECT_TRUE(monitor.GetItems().empty());

        // The same calls as before now leave a record, so monitoring is what makes the difference.
        panel.StartMonitoring();
        monitor.InitiateFileTransfer(device, true, 7, 2000);
        monitor.OnChunkRequest(device, 7, 0);
        monitor.OnChunkRequest(device, 7, 1000);
        ASSERT_TRUE(m_Loop.RunUntil([&] { return panel.GetNumRows() == 1; }, 5000));
        // The row count can be right before the row's component exists, and the component is
        // needed for the checks that follow.
        ASSERT_TRUE(m_Loop.RunUntil([&] { return panel.GetList().GetNumRowComponents() == 1; }, 5000));
        auto* row = dynamic_cast<Diag_FileTransfer::ItemComponent*>(panel.GetList().GetRowComponent(0));
        ASSERT_NE(row, nullptr);
        // The last query at 1000 plus a chunk of 1000 reaches the size of 2000.
        EXPECT_FLOAT_EQ(row->GetProgress(), 100.0f);
        // No call states a chunk size; it comes from the distance between the offsets 0 and 1000.
        EXPECT_EQ(row->GetTransfer().chunkStep, 1000);

        // triggerClick only posts the click, so the loop must run before the rows go.
        panel.GetCleanupButton().triggerClick();
        ASSERT_TRUE(m_Loop.RunUntil([&] { return panel.GetNumRows() == 0; }, 5000));
        EXPECT_TRUE(monitor.IsEnabled()) << "cleanup only empties the records";
        // A query of the forgotten transfer is no longer recorded.
        monitor.OnChunkRequest(device, 7, 2000);
        // A query alone never creates a record; that takes InitiateFileTransfer while monitoring
        // is on.
        EXPECT_TRUE(monitor.GetItems().empty());

        panel.StopMonitoring();
        EXPECT_FALSE(monitor.IsEnabled());
        // Switched on again so that the panel's destructor has something to stop.
        panel.StartMonitoring();
    }
    // Destroying the panel stops the recording as closing the window does.
    EXPECT_FALSE(monitor.IsEnabled());
}
} // namespace

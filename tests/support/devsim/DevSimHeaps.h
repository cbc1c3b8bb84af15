#pragma once

// The heap report a device publishes in its discovery records ("MONEXT"): one group of six values per heap
// (total, available, free blocks, allocated blocks, total allocation, largest block), given again every second
// with new values. The extension withdraws a group two ticks after it was last given, so a report that stops
// being given disappears from the records by itself. Runs on the engine's timer thread; the count is set from
// the command thread.

#include "protocol/CNMMonitoringExtension.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace devsim
{
class Heaps : public CNM::MonitoringExtension
{
public:
    static constexpr int kMaxHeaps = 3, kValues = 6;
    static constexpr uint32_t kPeriodMs = 1000;

    /** 1 when the option is --heaps and was read, 0 when it is another, -1 when its value is bad. */
    static int ParseOption(const std::string& arg, const std::string& value, int& count);
    static const char* Usage();

    /** Publishes the first count heaps from the next tick on; 0 stops the reports. */
    void SetCount(int count);

    void OnTimer(uint32_t nowMs) override;

    /** The six values of a heap in its n-th report: they differ from one report to the next. */
    static void Values(int heap, uint32_t report, uint32_t* values);

private:
    std::atomic<int> m_Count { 0 };
    // Timer thread only.
    uint32_t m_LastReportMs = 0;
    uint32_t m_Reports = 0;
    bool m_Reporting = false;
};
} // namespace devsim

/*
 * Makes up heap figures at a steady pace and hands them to the monitoring extension. The count
 * arrives through an atomic; the timer tick reads it and, when a report is due, gives one group
 * per heap. The figures depend only on the heap's index and the report's number.
 */
#include "tests/support/devsim/DevSimHeaps.h"

#include <string>

namespace devsim
{
int Heaps::ParseOption(const std::string& arg, const std::string& value, int& count)
{
    if (arg != "--heaps")
        return 0;
    if (value.size() != 1 || value[0] < '1' || value[0] > '0' + kMaxHeaps)
        return -1;
    count = value[0] - '0';
    return 1;
}

const char* Heaps::Usage()
{
    return "  --heaps N                   publish N heap reports (1 to 3; \"MONEXT\"), new values every second:\n"
           "                              total, available, free blocks, allocated blocks, total allocation,\n"
           "                              largest block\n";
}

void Heaps::SetCount(int count)
{
    m_Count = count < 0 ? 0 : (count > kMaxHeaps ? kMaxHeaps : count);
}

void Heaps::Values(int heap, uint32_t report, uint32_t* values)
{
    // Heaps of different sizes, whose use swings a little from one report to the next, while the sum of all
    // allocations only grows.
    const uint32_t total = 0x800000u >> (3 * heap);
    // Swings from 16/64 to 31/64 of the total, so the subtraction below cannot underflow. Heap 1
    // has 1048576 bytes; in report 15 it uses 262144 + 15 * 16384 = 507904.
    const uint32_t used = total / 4 + (report % 16) * (total / 64);
    const uint32_t allocated = 40 + (report % 16) * 3;
    values[0] = total;
    values[1] = total - used;
    values[2] = 3 + report % 5;
    values[3] = allocated;
    values[4] = used + report * (total / 32);
    values[5] = (total - used) / 2;
}

void Heaps::OnTimer(uint32_t nowMs)
{
    const int count = m_Count.load();
    // Forgetting the running state makes a later count report at its first tick instead of waiting
    // out the period.
    if (count == 0)
        m_Reporting = false;
    else if (! m_Reporting || nowMs - m_LastReportMs >= kPeriodMs)
    {
        m_Reporting = true;
        m_LastReportMs = nowMs;
        for (int heap = 0; heap < count; ++heap)
        {
            uint32_t values[kValues];
            Values(heap, m_Reports, values);
            SetGroup(heap, values);
        }
        ++m_Reports;
    }
    MonitoringExtension::OnTimer(nowMs);
}
} // namespace devsim

/*
 * Keeps the highest device count and takes a fall to a quarter of it or less as the flood's
 * departure, which releases memory at once and opens a window in which later counts trigger
 * further releases.
 */
#include "network/NetworkModelFloodWatch.h"

#include "foundation/NSLogger.h"

NetworkModelFloodWatch::NetworkModelFloodWatch(std::function<void()> release) : m_Release(std::move(release)) {}

void NetworkModelFloodWatch::OnDeviceCount(int count, juce::int64 nowMs)
{
    m_MostDevices = juce::jmax(m_MostDevices, count);
    // After a peak of 400, a count of 100 passes; a peak of 199 never does.
    if (m_MostDevices >= FloodDevices && count <= m_MostDevices / GoneDivisor)
    {
        NSLogger::Write(NSLogger::LevelInfo, "NetworkModel", "Device flood gone",
                        juce::String(m_MostDevices) + " devices at most, " + juce::String(count) + " left");
        // A flood that comes again starts from what is left now.
        m_MostDevices = count;
        m_GoneAtMs = nowMs;
        m_LastReleaseMs = nowMs;
        _Release();
        return;
    }
    if (m_GoneAtMs < 0)
        return;
    if (nowMs - m_GoneAtMs > ReleaseWindowMs)
    {
        m_GoneAtMs = -1;
        return;
    }
    if (nowMs - m_LastReleaseMs >= ReleaseIntervalMs)
    {
        m_LastReleaseMs = nowMs;
        _Release();
    }
}

void NetworkModelFloodWatch::_Release()
{
    ++m_Releases;
    if (m_Release != nullptr)
        m_Release();
}

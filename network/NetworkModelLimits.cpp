#include "network/NetworkModelLimits.h"

#include "foundation/NSLogger.h"

void NetworkModelLimits::Warning::Bite(const juce::String& details)
{
    ++m_Bites;
    const auto now = juce::Time::getMillisecondCounter();
    auto last = m_LastMs.load();
    if (m_Written.load() && now - last < IntervalMs)
        return;
    // One writer per interval, even when several threads hit the bound at once.
    if (m_Written.load() && ! m_LastMs.compare_exchange_strong(last, now))
        return;
    m_LastMs = now;
    m_Written = true;
    NSLogger::Write(NSLogger::LevelWarning, "NetworkModel", juce::String("Limit reached: ") + m_Name,
                    details + " (" + juce::String(m_Bites.load()) + " times so far)");
}

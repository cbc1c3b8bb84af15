#include "hub/sync/ServerSync.h"

#include "foundation/NSLogger.h"
#include "foundation/WorkingModeMonitor.h"

ServerSync* ServerSync::m_pInstance = nullptr;

namespace
{
const char* const kSource = "ServerSync";
}

ServerSync::ServerSync(const juce::File& makerFolder) : juce::Thread("ServerSync"), m_MakerFolder(makerFolder)
{
    m_pInstance = this;
}

ServerSync::~ServerSync()
{
    stopTimer();
    Cleanup();
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void ServerSync::Sync()
{
    Cleanup();
    // Without a maker folder a pass would write relative to the working folder.
    if (m_MakerFolder == juce::File())
        return;

    const auto mode = WorkingModeMonitor::m_pInstance != nullptr ? WorkingModeMonitor::m_pInstance->GetWorkingMode()
                                                                 : WM_HardProduction;
    NSLogger::Write(NSLogger::LevelWarning, kSource, "Start sync", WorkingModeMonitor::GetModeName(mode));
    ++m_PassCount;
    startThread();
    startTimer(HourMs);
}

void ServerSync::Cleanup()
{
    if (! isThreadRunning())
        return;
    NSLogger::Write(NSLogger::LevelWarning, kSource, "Cancel", {});
    if (! stopThread(StopTimeoutMs))
        NSLogger::Write(NSLogger::LevelWarning, kSource, "Cancel", "Thread killed");
}

void ServerSync::run()
{
    // The pass's stages come with the downloaders; until then a pass lasts until it is cancelled.
    while (! threadShouldExit())
        wait(-1);
}

void ServerSync::timerCallback()
{
    Sync();
}

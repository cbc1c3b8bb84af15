/*
 * Starts and ends the setup program. The constructor decides through a lock file whether this is
 * the user's first instance, and only then builds the common services; initialise opens the window
 * or, for a second start, quits. A timer watches for a termination request. Teardown runs in the
 * reverse direction, window before services.
 */
#include "setup/app/CalvetApplication.h"

#include "foundation/KUserFolders.h"
#include "platform/LocalMessageSocket.h"
#include "platform/TerminationSignal.h"
#include "setup/app/MainComponent.h"
#include "tool/crash/NSCrashReporter.h"

const char* const CalvetApplication::ApplicationName = "Ludrin";
const char* const CalvetApplication::ApplicationVersion = "1.00.0015";

namespace
{
const char* const kRuntimeFolderName = "korvane-calvet";
const char* const kLockName = "calvet-instance.lock";
constexpr int kTerminationPollMs = 100;
} // namespace

CalvetApplication::CalvetApplication()
{
    // Two installations at once would copy over each other.
    const auto runtime = platform::UserRuntimeFolder(kRuntimeFolderName);
    // If no runtime folder can be found, no lock is tried and the program starts normally.
    m_bSecondStart = ! runtime.empty() && ! m_InstanceLock.TryAcquire(runtime + "/" + kLockName);
    if (m_bSecondStart)
        return;
    // Its crash reports carry its own name; a report of an earlier run is offered before any page shows.
    NSCrashReporter::SetProgram(ApplicationName, ApplicationVersion);
    NSCrashReporterSettings::SetStartupStep(&NSCrashReporter::_Initialize);
    m_pCommon = std::make_unique<KCommon>(GetDataFolder(), ApplicationName, ApplicationVersion);
}

CalvetApplication::~CalvetApplication()
{
    stopTimer();
    // The window goes before the services. The logger is detached before KCommon is destroyed, and
    // a second start skips this because it never built KCommon. After shutdown the window is
    // already gone and the reset has no effect.
    m_pMainWindow.reset();
    if (m_pCommon != nullptr)
        juce::Logger::setCurrentLogger(nullptr);
    m_pCommon.reset();
}

juce::File CalvetApplication::GetDataFolder()
{
    return KUserFolders::ApplicationData().getChildFile("Korvane").getChildFile("Calvet");
}

const juce::String CalvetApplication::getApplicationName()
{
    return ApplicationName;
}

const juce::String CalvetApplication::getApplicationVersion()
{
    return ApplicationVersion;
}

bool CalvetApplication::moreThanOneInstanceAllowed()
{
    // The constructor has decided, per user.
    return true;
}

void CalvetApplication::anotherInstanceStarted(const juce::String&) {}

void CalvetApplication::initialise(const juce::String&)
{
    if (m_bSecondStart)
    {
        quit();
        return;
    }
    platform::InstallTerminationSignalFlag();
    // The signal only raises a flag; polling it every 100 ms lets the quit run on the message
    // thread.
    startTimer(kTerminationPollMs);
    m_pVBlankFallback = std::make_unique<VBlankFallback>();
    m_pMainWindow = std::make_unique<MainWindow>(ApplicationName, new MainComponent());
}

void CalvetApplication::systemRequestedQuit()
{
    quit();
}

void CalvetApplication::shutdown()
{
    stopTimer();
    m_pMainWindow.reset();
    m_pVBlankFallback.reset();
}

void CalvetApplication::timerCallback()
{
    if (platform::TerminationRequested())
        systemRequestedQuit();
}

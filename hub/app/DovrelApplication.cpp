#include "hub/app/DovrelApplication.h"

#include "foundation/NSLogger.h"
#include "foundation/WorkingModeMonitor.h"
#include "hub/settings/DovrelVersion.h"
#include "hub/tray/SysTray.h"
#include "platform/LocalMessageSocket.h"
#include "platform/TerminationSignal.h"
#include "tool/crash/NSCrashReporter.h"

#include "HubAppResources.h"

const char* const DovrelApplication::ApplicationName = "Dovrel";
const char* const DovrelApplication::ApplicationVersion = DovrelVersion::Text;

namespace
{
const char* const kRuntimeFolderName = "korvane-dovrel";
const char* const kLockName = "dovrel-instance.lock";
constexpr int kTerminationPollMs = 100;

/** Palette id 2: the header's button background, whose colour the custom colour 112 takes over. */
constexpr int kHeaderButtonBackground = 2;
} // namespace

DovrelApplication::DovrelApplication() : DovrelApplication(HubFolders::FromApplicationData()) {}

DovrelApplication::DovrelApplication(const HubFolders& folders) : m_Folders(folders)
{
    // One hub per user: a second start touches no file of the running one and ends in initialise.
    const auto lockPath = GetInstanceLockPath();
    m_bSecondStart = ! lockPath.empty() && ! m_InstanceLock.TryAcquire(lockPath);
    if (m_bSecondStart)
        return;

    AddCustomColours(m_LookAndFeel);
    RegisterHubImages(m_LookAndFeel.GetImageResources());

    // The log and the crash log go to the hub's folder; without a usable one, to the user's private runtime
    // folder, so the reason can still be read.
    auto servicesFolder = m_Folders.GetHubDataFolder();
    if (! m_Folders.IsUsable())
        if (const auto runtime = platform::UserRuntimeFolder(kRuntimeFolderName); ! runtime.empty())
            servicesFolder = juce::File(runtime).getChildFile(HubFolders::HubFolderName);
    if (servicesFolder == juce::File())
        return;

    NSCrashReporter::SetProgram(ApplicationName, ApplicationVersion);
    NSCrashReporterSettings::SetStartupStep(&NSCrashReporter::_Initialize);
    m_pCommon = std::make_unique<KCommon>(servicesFolder, ApplicationName, ApplicationVersion);
    if (! m_Folders.IsUsable())
        NSLogger::Write(NSLogger::LevelError, ApplicationName, "No application-data folder",
                        "No synchronisation, no temporary folder, no working-mode marker");
}

DovrelApplication::~DovrelApplication()
{
    stopTimer();
    if (m_pCommon != nullptr)
        juce::Logger::setCurrentLogger(nullptr);
    m_pCommon.reset();
    m_pTray.reset();
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &m_LookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

DovrelApplication* DovrelApplication::GetInstance()
{
    return dynamic_cast<DovrelApplication*>(juce::JUCEApplicationBase::getInstance());
}

std::string DovrelApplication::GetInstanceLockPath()
{
    const std::string folder = platform::UserRuntimeFolder(kRuntimeFolderName);
    return folder.empty() ? std::string() : folder + "/" + kLockName;
}

void DovrelApplication::AddCustomColours(KLookAndFeel& lookAndFeel)
{
    auto& palette = lookAndFeel.GetPalette();
    const juce::Colour colours[] = { juce::Colours::white, juce::Colours::green,
                                     juce::Colours::white, lookAndFeel.findColour(kHeaderButtonBackground),
                                     juce::Colours::white, juce::Colours::green };
    for (int i = 0; i < (int) std::size(colours); ++i)
        palette.AddCustom(FirstCustomColour + i, colours[i]);
    palette.ResetLookAndFeelColours(&lookAndFeel, false);
}

void DovrelApplication::RegisterHubImages(ImageResources& images)
{
    // Each resource file's name starts with its image id ("4097_refresh.svg").
    for (int i = 0; i < HubAppResources::namedResourceListSize; ++i)
    {
        const char* resourceName = HubAppResources::namedResourceList[i];
        const juce::String fileName = HubAppResources::getNamedResourceOriginalFilename(resourceName);
        const int id = fileName.upToFirstOccurrenceOf("_", false, false).getIntValue();
        int size = 0;
        const char* data = HubAppResources::getNamedResource(resourceName, size);
        if (id > 0 && data != nullptr && fileName.endsWithIgnoreCase(".svg"))
            images.m_SVGCache.SetSVGDoc(id, data, (size_t) size);
    }
}

const juce::String DovrelApplication::getApplicationName()
{
    return ApplicationName;
}

const juce::String DovrelApplication::getApplicationVersion()
{
    return ApplicationVersion;
}

bool DovrelApplication::moreThanOneInstanceAllowed()
{
    // The constructor has decided, per user: the framework's lock is one for the whole machine.
    return true;
}

void DovrelApplication::initialise(const juce::String&)
{
    if (m_bSecondStart || m_pCommon == nullptr)
    {
        setApplicationReturnValue(m_bSecondStart ? 0 : 1);
        quit();
        return;
    }
    platform::InstallTerminationSignalFlag();
    startTimer(kTerminationPollMs);

    juce::LookAndFeel::setDefaultLookAndFeel(&m_LookAndFeel);
    SetStorageOptions(GetDefaultOptions());
    m_pVBlankFallback = std::make_unique<VBlankFallback>();

    m_pTray.reset();
    m_pTray = std::make_unique<SysTray>(*this, m_Folders);
    // A desktop without a tray (or whose tray starts later) still shows the hub.
    m_pTray->ShowHubWindowWhileNoTray();
    // Files of former versions in the shared program folder; on a thread of its own, so a prompt for rights
    // never holds up the start.
    m_pProgramFolderCleanup = std::make_unique<ProgramFolderCleanup>();
    // From now on a working-mode change goes to the tray instead of the bus.
    if (auto* monitor = WorkingModeMonitor::m_pInstance)
        monitor->SetChangeHandler([this] {
            if (m_pTray != nullptr)
                m_pTray->ApplyWorkingMode();
        });
}

void DovrelApplication::shutdown()
{
    stopTimer();
    juce::Logger::setCurrentLogger(nullptr);
    SaveIfNeeded();
    if (auto* monitor = WorkingModeMonitor::m_pInstance)
        monitor->SetChangeHandler(nullptr);
    m_pTray.reset();
    m_pVBlankFallback.reset();
    m_pProgramFolderCleanup.reset();
}

void DovrelApplication::anotherInstanceStarted(const juce::String&) {}

void DovrelApplication::systemRequestedQuit()
{
    quit();
}

void DovrelApplication::timerCallback()
{
    if (platform::TerminationRequested())
        systemRequestedQuit();
}

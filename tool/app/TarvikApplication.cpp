#include "tool/app/TarvikApplication.h"
#include "tool/app/FirstPaintBuffer.h"
#include "tool/app/ProgramLoop.h"
#include "tool/app/X11EventWaker.h"

#include "foundation/KUserFolders.h"
#include "foundation/NSLogger.h"
#include "foundation/QuestionAsker.h"
#include "platform/TerminationSignal.h"
#include "tool/crash/NSCrashReporter.h"
#include "tool/main/MainComponent.h"
#include "tool/shell/FolderProblems.h"

#include <chrono>
#include <cstdio>
#include <thread>

const char* const TarvikApplication::ApplicationName = "Tarvik";
// What older versions called the tool; the same name TarvikSettings knows their library folder by.
const char* const TarvikApplication::LegacyName = "Tarvik Tool";
const char* const TarvikApplication::QuitQuestion = "Do you really want to quit and lose modifications?";

namespace
{
const char* const kMakerFolder = "Korvane";
const char* const kDocumentExtension = ".rlns";
const char* const kSocketName = "tarvik-second-start.socket";
const char* const kLockName = "tarvik-instance.lock";
const char* const kRuntimeFolderName = "korvane-tarvik";
constexpr int kHandOverTimeoutMs = 3000;
// How long a start tries to reach a running instance that is still starting (its socket comes with its window).
constexpr int kReachRunningInstanceMs = 20000;
constexpr int kReachRetryMs = 200;
constexpr int kTerminationPollMs = 100;
constexpr int kReleaseSavesAfterTicks = 5;
const int kSupportedDeviceTypes[] = { 78, 77, 79, 84, 80 };
constexpr int kReferenceWidth = 800;
constexpr int kReferenceHeight = 600;
} // namespace

//==============================================================================
TarvikApplication::MainWindow::MainWindow(const juce::String& title, juce::Colour background, TarvikSettings* settings)
    : juce::DocumentWindow(title, background, juce::DocumentWindow::allButtons, false), m_pSettings(settings)
{
    // Set up before it goes on the desktop: each of these rebuilds a native window that is there already, and
    // tells every component of the content.
    setUsingNativeTitleBar(true);
    m_pMainComponent = new MainComponent();
    setContentOwned(m_pMainComponent, true);

    // The tool's layout defines no fixed window size: the window is resizable and goes where it was.
    setResizable(true, false);
    addToDesktop();
    const juce::String stored = m_pSettings != nullptr && m_pSettings->getUserSettings() != nullptr
                                    ? m_pSettings->getUserSettings()->getValue(TarvikSettings::Keys::MainWindowPosition)
                                    : juce::String();
    m_Restored = stored.isNotEmpty() && restoreWindowStateFromString(stored);
    if (! m_Restored)
        centreWithSize(getWidth(), getHeight());
}

TarvikApplication::MainWindow::~MainWindow()
{
    clearContentComponent();
}

void TarvikApplication::MainWindow::closeButtonPressed()
{
    // Stored before the question: the place is kept even when the user then stays.
    if (m_pSettings != nullptr)
        if (auto* settings = m_pSettings->getUserSettings())
        {
            settings->setValue(TarvikSettings::Keys::MainWindowPosition, getWindowStateAsString());
            m_pSettings->saveIfNeeded();
        }
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void TarvikApplication::MainWindow::KeepOnDisplay()
{
    const auto room = MainComponent::RoomOnDisplay(*this);
    if (room.isEmpty() || room.contains(getBounds()))
        return;
    // Smaller where the display is too small for it (a laptop's 800 lines), then moved fully onto it.
    const auto smaller = getBounds()
                             .withWidth(juce::jmin(getWidth(), room.getWidth()))
                             .withHeight(juce::jmin(getHeight(), room.getHeight()));
    setBounds(smaller.constrainedWithin(room));
}

void TarvikApplication::MainWindow::resized()
{
    juce::DocumentWindow::resized();
    if (auto* content = getContentComponent())
        content->setBounds(0, 0, getWidth(), getHeight());
}

//==============================================================================
juce::File TarvikApplication::GetApplicationDataFolder()
{
    return KUserFolders::ApplicationData().getChildFile(kMakerFolder).getChildFile(ApplicationName);
}

TarvikApplication::TarvikApplication()
{
    m_ApplicationDataFolder = GetApplicationDataFolder();
    m_pSettings = std::make_unique<TarvikSettings>();
    m_pSupportedDeviceTypes = std::make_unique<UpgradeAndAccessChecker>(
        std::initializer_list<int> { kSupportedDeviceTypes[0], kSupportedDeviceTypes[1], kSupportedDeviceTypes[2],
                                     kSupportedDeviceTypes[3], kSupportedDeviceTypes[4] });
    m_pLookAndFeel = std::make_unique<MyLookAndFeel>();
    // The common services run the crash reporter's start-up step: the offer of an earlier crash's report and
    // the signal handlers.
    NSCrashReporter::SetProgram(ApplicationName, TARVIK_VERSION_TEXT);
    NSCrashReporterSettings::SetStartupStep(&NSCrashReporter::_Initialize);
    m_pCommon = std::make_unique<KCommon>(m_ApplicationDataFolder, ApplicationName, TARVIK_VERSION_TEXT);

    // One instance per user in the working modes that allow no second one. The framework's own lock is one for
    // the whole machine (a second user could never start), so the tool keeps its own beside its second-start
    // socket. A start that finds the lock taken hands its command line to the running instance and ends; it
    // leaves the files alone: the running instance's device logs are still being written.
    if (SingleInstanceMode())
        m_HandedOver = ! _BecomeTheRunningInstance();
    if (m_HandedOver)
        return;

    const auto userData = KUserFolders::ApplicationData();
    MigrateLegacySettings(userData.getChildFile(LegacyName).getChildFile(juce::String(LegacyName) + ".settings"),
                          TarvikSettings::GetDefaultOptions().getDefaultFile());
    MigrateLegacyLibrary(TarvikSettings::GetLegacyLibraryDirectory(), TarvikSettings::GetDefaultLibraryDirectory());
    DeleteDeviceLogs(m_ApplicationDataFolder.getChildFile("Log"));
}

TarvikApplication::~TarvikApplication()
{
    stopTimer();
    m_pTerminationListener.reset();
    m_SecondStarts.Stop();
    m_InstanceLock.Release();
    m_pMainWindow.reset();
    m_pCommon.reset();
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == m_pLookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    m_pLookAndFeel.reset();
    m_pSupportedDeviceTypes.reset();
    m_pSettings.reset();
}

const juce::String TarvikApplication::getApplicationName()
{
    return ApplicationName;
}

const juce::String TarvikApplication::getApplicationVersion()
{
    return TARVIK_VERSION_TEXT;
}

bool TarvikApplication::moreThanOneInstanceAllowed()
{
    // The constructor has decided already, per user (SingleInstanceMode): the framework's machine-wide lock
    // is never taken.
    return true;
}

bool TarvikApplication::SingleInstanceMode()
{
    return WorkingModeMonitor::m_pInstance == nullptr || WorkingModeMonitor::m_pInstance->GetWorkingMode() <= WM_Test;
}

void TarvikApplication::initialise(const juce::String& commandLine)
{
    if (m_HandedOver)
    {
        // A refused start failed at what it was asked; a handed-over one did its part.
        setApplicationReturnValue(m_Refused ? 1 : 0);
        quit();
        return;
    }
    platform::InstallTerminationSignalFlag();
    // Polled from the start: a box that the start-up document brings up while the window is being built runs a
    // loop of its own, in which the request must be heard too.
    startTimer(kTerminationPollMs);
    m_pVBlankFallback = std::make_unique<VBlankFallback>();
    m_pTerminationListener = std::make_unique<TerminationSignalListener>([this] { _OnTerminationRequested(); });

    juce::LookAndFeel::setDefaultLookAndFeel(m_pLookAndFeel.get());
    m_pSettings->setStorageParameters(TarvikSettings::GetDefaultOptions());
    // What the first window's parts store (a first start stores several values) is saved once the window shows:
    // each save waits for the disk.
    m_pSettings->HoldSaves();
    m_pSettings->ReadRecentFiles();

    auto& layout = m_pLookAndFeel->GetMyLayoutManager();
    layout.m_LayoutWidth = kReferenceWidth;
    layout.m_LayoutHeight = kReferenceHeight;
    layout._CalcLayout();
    layout._UpdateFonts();

    m_pMainWindow = std::make_unique<MainWindow>("TARVIK " + getApplicationVersion(),
                                                 m_pLookAndFeel->findColour(juce::ResizableWindow::backgroundColourId),
                                                 m_pSettings.get());
    // Sized and placed before it shows: a window moved or resized on the screen has the display server redraw
    // what it covered and uncovered, which held the first paint back by some 30 ms.
    if (m_pMainWindow->getHeight() < MinimumWindowHeight)
        m_pMainWindow->setBounds(m_pMainWindow->getBounds().withHeight(MinimumWindowHeight));
    // A first start has no place yet: the window, now at its least size, goes to the middle of the screen.
    if (! m_pMainWindow->WasRestored())
        m_pMainWindow->centreWithSize(m_pMainWindow->getWidth(), m_pMainWindow->getHeight());
    {
        // Made while the window goes on the screen and waits for its first paint.
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(m_pMainWindow->getBounds());
        const double scale = display != nullptr ? display->scale : 1.0;
        PrepareFirstPaintBuffer(juce::roundToInt(m_pMainWindow->getWidth() * scale),
                                juce::roundToInt(m_pMainWindow->getHeight() * scale));
    }
    m_pMainWindow->setVisible(true);
    // Its frame is known only once it shows.
    m_pMainWindow->KeepOnDisplay();

    // Saved after the window's first paint, which waits for the display's refresh: a save waits for the disk.
    m_TicksUntilSavesReleased = kReleaseSavesAfterTicks;

    // Listening and polling before the own command line is handled: a box that its document brings up (one that
    // cannot be read) runs a loop of its own, in which second starts queue and a termination request is heard.
    _StartSecondStartListener();
    anotherInstanceStarted(commandLine);

    if (m_pMainWindow == nullptr)
        quit();
}

void TarvikApplication::shutdown()
{
    stopTimer();
    m_pTerminationListener.reset();
    NSLogger::Write(NSLogger::LevelInfo, "Tarvik", "Shutdown", {});
    m_SecondStarts.Stop();
    m_PendingSecondStarts.clear();
    m_pMainWindow.reset();
    ReleaseFirstPaintBuffer();
    m_pVBlankFallback.reset();
    if (m_pSettings != nullptr)
        m_pSettings->ReleaseSaves();
}

void TarvikApplication::anotherInstanceStarted(const juce::String& commandLine)
{
    HandleCommandLine(commandLine, juce::File::getCurrentWorkingDirectory(), false);
}

void TarvikApplication::HandleCommandLine(const juce::String& commandLine, const juce::File& workingFolder,
                                          bool askFirst)
{
    if (m_pMainWindow == nullptr || m_pMainWindow->GetMainComponent() == nullptr)
        return;
    const juce::File document = FindDocumentToOpen(commandLine, workingFolder);
    if (document == juce::File())
        return;
    auto* content = m_pMainWindow->GetMainComponent();
    if (askFirst && ! content->CheckIFRiskOfDataLost(juce::translate(MainComponent::Texts::LoadQuestion)))
    {
        NSLogger::Write(NSLogger::LevelInfo, "Tarvik", "Second start's file not opened", document.getFullPathName());
        return;
    }
    if (auto* manager = content->GetMultiTarvikManager())
        manager->OpenFile(document, false, true);
}

void TarvikApplication::systemRequestedQuit()
{
    if (m_pMainWindow != nullptr)
        if (auto* content = m_pMainWindow->GetMainComponent())
            if (! content->CheckIFRiskOfDataLost(juce::translate(QuitQuestion)))
                return;
    quit();
}

void TarvikApplication::suspended()
{
    NSLogger::Write(NSLogger::LevelInfo, "Tarvik", "Suspended", {});
    if (m_pMainWindow != nullptr)
        if (auto* content = m_pMainWindow->GetMainComponent())
            content->OnAppSuspended();
}

void TarvikApplication::resumed()
{
    NSLogger::Write(NSLogger::LevelInfo, "Tarvik", "Resumed", {});
    if (m_pMainWindow != nullptr)
        if (auto* content = m_pMainWindow->GetMainComponent())
            content->OnAppResumed();
}

void TarvikApplication::timerCallback()
{
    // Loops nested in a callback (a menu, a question) sleep without looking into Xlib's queue: a click queued there
    // would wait for the next mouse move.
    if (m_pMainWindow != nullptr)
        WakeLoopForQueuedX11Events(*m_pMainWindow);
    _RunPendingSecondStarts();
    if (m_TicksUntilSavesReleased > 0 && --m_TicksUntilSavesReleased == 0)
    {
        _ReleaseStartSaves();
        ReleaseFirstPaintBuffer();
    }
    // Heard at once through the listener; polled where the system gives it nothing to wait on.
    if (platform::TerminationRequested())
        _OnTerminationRequested();
}

void TarvikApplication::_ReleaseStartSaves()
{
    if (m_pSettings == nullptr)
        return;
    m_pSettings->ReleaseSaves();
    // Settings that cannot be stored are lost at the end, and what they remember (news seen, the window's place)
    // comes back at every start: the user is told once.
    const auto folder = TarvikSettings::GetDefaultOptions().getDefaultFile().getParentDirectory();
    if (! FolderProblems::IsWritableFolder(folder))
        FolderProblems::ReportOnce(folder, FolderProblems::Texts::SettingsNotWritable);
}

void TarvikApplication::_OnTerminationRequested()
{
    if (m_TerminationHeard)
        return;
    m_TerminationHeard = true;
    // The system asks the program to end (a session ending, a service manager): no question could be answered
    // then, so the tool ends as after the main menu's quit.
    NSLogger::Write(NSLogger::LevelInfo, "Tarvik", "Termination requested", {});
    quit();
}

//==============================================================================
juce::StringArray TarvikApplication::SplitCommandLine(const juce::String& commandLine)
{
    juce::StringArray arguments;
    arguments.addTokens(commandLine, " \n\r\t", "\"");
    for (auto& argument : arguments)
        argument = argument.trim().unquoted();
    arguments.removeEmptyStrings(true);
    return arguments;
}

juce::File TarvikApplication::FindDocumentToOpen(const juce::String& commandLine, const juce::File& workingFolder)
{
    const juce::String trimmed = commandLine.trim();
    if (trimmed.startsWithChar('-'))
        return {};
    for (const auto& argument : SplitCommandLine(trimmed))
    {
        const juce::File file =
            juce::File::isAbsolutePath(argument) ? juce::File(argument) : workingFolder.getChildFile(argument);
        if (file.existsAsFile() && file.getFileExtension().equalsIgnoreCase(kDocumentExtension))
            return file;
    }
    return {};
}

void TarvikApplication::MigrateLegacySettings(const juce::File& legacySettingsFile, const juce::File& settingsFile)
{
    if (! legacySettingsFile.existsAsFile())
        return;
    // Settings that this version already wrote are newer than the old ones and stay.
    if (! settingsFile.existsAsFile())
    {
        settingsFile.getParentDirectory().createDirectory();
        legacySettingsFile.moveFileTo(settingsFile);
    }
    legacySettingsFile.getParentDirectory().deleteRecursively();
}

void TarvikApplication::MigrateLegacyLibrary(const juce::File& legacyLibrary, const juce::File& library)
{
    if (! legacyLibrary.isDirectory() || legacyLibrary == library)
        return;
    bool everythingMoved = library.createDirectory().wasOk();
    for (const auto& entry : juce::RangedDirectoryIterator(legacyLibrary, true, "*", juce::File::findFiles))
    {
        const juce::File source = entry.getFile();
        const juce::File target = library.getChildFile(source.getRelativePathFrom(legacyLibrary));
        if (target.exists())
        {
            // A document of this version is never written over; an old one that differs keeps its folder.
            everythingMoved = everythingMoved && target.existsAsFile() && target.hasIdenticalContentTo(source);
            continue;
        }
        everythingMoved =
            target.getParentDirectory().createDirectory().wasOk() && source.copyFileTo(target) && everythingMoved;
    }
    if (everythingMoved)
        legacyLibrary.deleteRecursively();
}

void TarvikApplication::DeleteDeviceLogs(const juce::File& logFolder)
{
    for (const auto& file : logFolder.findChildFiles(juce::File::findFiles, false, "*.devlog"))
        file.deleteFile();
}

//==============================================================================
std::string TarvikApplication::GetSecondStartSocketPath()
{
    const std::string folder = platform::UserRuntimeFolder(kRuntimeFolderName);
    return folder.empty() ? std::string() : folder + "/" + kSocketName;
}

std::string TarvikApplication::MakeSecondStartMessage(const juce::File& workingFolder, const juce::String& commandLine)
{
    std::string message = workingFolder.getFullPathName().toStdString();
    message.push_back('\0');
    message += commandLine.toStdString();
    return message;
}

bool TarvikApplication::ParseSecondStartMessage(const std::string& message, juce::File& workingFolder,
                                                juce::String& commandLine)
{
    const auto zero = message.find('\0');
    if (zero == std::string::npos)
        return false;
    const auto folder = juce::String::fromUTF8(message.data(), (int) zero);
    if (! juce::File::isAbsolutePath(folder))
        return false;
    workingFolder = juce::File(folder);
    commandLine = juce::String::fromUTF8(message.data() + zero + 1, (int) (message.size() - zero - 1));
    return true;
}

std::string TarvikApplication::GetInstanceLockPath()
{
    const std::string folder = platform::UserRuntimeFolder(kRuntimeFolderName);
    return folder.empty() ? std::string() : folder + "/" + kLockName;
}

bool TarvikApplication::_BecomeTheRunningInstance()
{
    const std::string lockPath = GetInstanceLockPath();
    // Without a runtime folder of the user there is nothing to meet in: this start runs.
    if (lockPath.empty())
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReachRunningInstanceMs);
    for (;;)
    {
        if (m_InstanceLock.TryAcquire(lockPath))
            return true;
        const auto handOver = _HandOverToRunningInstance();
        if (handOver == HandOver::Done)
        {
            _SayWhyThisStartEnds("Handed over to the running instance",
                                 "Tarvik is running already for this user: it takes over this start's command "
                                 "line, and this start ends.");
            return false;
        }
        if (handOver == HandOver::Impossible || std::chrono::steady_clock::now() >= deadline)
            break;
        // The running instance is still starting (it listens once its window is up), or is just ending.
        std::this_thread::sleep_for(std::chrono::milliseconds(kReachRetryMs));
    }
    m_Refused = true;
    _SayWhyThisStartEnds("Refused", "Tarvik is running already for this user (lock " + juce::String(lockPath)
                                        + "), but it does not answer; this start ends.");
    return false;
}

void TarvikApplication::_SayWhyThisStartEnds(const juce::String& event, const juce::String& text)
{
    NSLogger::Write(NSLogger::LevelInfo, "Tarvik", event, text);
    std::fprintf(stderr, "Tarvik: %s\n", text.toRawUTF8());
    std::fflush(stderr);
}

TarvikApplication::HandOver TarvikApplication::_HandOverToRunningInstance()
{
    const std::string path = GetSecondStartSocketPath();
    if (path.empty())
        return HandOver::Impossible;
    const std::string message =
        MakeSecondStartMessage(juce::File::getCurrentWorkingDirectory(), getCommandLineParameters());
    if (message.size() > MaxSecondStartMessage)
        return HandOver::Impossible;
    return platform::SendLocalMessage(path, message, kHandOverTimeoutMs) ? HandOver::Done : HandOver::NotYet;
}

void TarvikApplication::_StartSecondStartListener()
{
    const std::string path = GetSecondStartSocketPath();
    if (path.empty())
        return;
    // Arrives on the listener's thread; handled on the message thread while the application still exists.
    m_SecondStarts.Start(path, MaxSecondStartMessage, [](const std::string& message) {
        juce::File folder;
        juce::String commandLine;
        if (! ParseSecondStartMessage(message, folder, commandLine))
            return;
        juce::MessageManager::callAsync([folder, commandLine] {
            if (auto* app = dynamic_cast<TarvikApplication*>(juce::JUCEApplicationBase::getInstance()))
            {
                NSLogger::Write(NSLogger::LevelInfo, "Tarvik", "Second start", commandLine);
                app->QueueSecondStart(commandLine, folder);
            }
        });
    });
}

void TarvikApplication::QueueSecondStart(const juce::String& commandLine, const juce::File& workingFolder)
{
    m_PendingSecondStarts.push_back({ commandLine, workingFolder });
    _RunPendingSecondStarts();
}

void TarvikApplication::_RunPendingSecondStarts()
{
    // A question on screen runs a loop of its own, in which a second start's document would replace the one
    // the question is about: the requests wait until no question is open, then run in the order they came.
    while (! m_PendingSecondStarts.empty() && QuestionAsker::OpenQuestionCount() == 0)
    {
        const auto next = m_PendingSecondStarts.front();
        m_PendingSecondStarts.pop_front();
        HandleCommandLine(next.commandLine, next.workingFolder, true);
    }
}

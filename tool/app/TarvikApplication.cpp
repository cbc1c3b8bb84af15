#include "tool/app/TarvikApplication.h"

#include "foundation/NSLogger.h"
#include "platform/linux/TerminationSignal.h"
#include "tool/main/MainComponent.h"

const char* const TarvikApplication::ApplicationName = "Tarvik";
// What older versions called the tool; the same name TarvikSettings knows their library folder by.
const char* const TarvikApplication::LegacyName = "Tarvik Tool";
const char* const TarvikApplication::QuitQuestion = "Do you really want to quit and lose modifications?";

namespace
{
const char* const kMakerFolder = "Korvane";
const char* const kDocumentExtension = ".rlns";
const char* const kSocketName = "tarvik-second-start.socket";
const char* const kRuntimeFolderName = "korvane-tarvik";
constexpr int kHandOverTimeoutMs = 3000;
constexpr int kTerminationPollMs = 100;
const int kSupportedDeviceTypes[] = { 78, 77, 79, 84, 80 };
constexpr int kReferenceWidth = 800;
constexpr int kReferenceHeight = 600;
} // namespace

//==============================================================================
TarvikApplication::MainWindow::MainWindow(const juce::String& title, juce::Colour background, TarvikSettings* settings)
    : juce::DocumentWindow(title, background, juce::DocumentWindow::allButtons), m_pSettings(settings)
{
    setUsingNativeTitleBar(true);
    m_pMainComponent = new MainComponent();
    setContentOwned(m_pMainComponent, true);

    // The tool's layout defines no fixed window size: the window is resizable and goes where it was.
    setResizable(true, false);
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

void TarvikApplication::MainWindow::resized()
{
    juce::DocumentWindow::resized();
    if (auto* content = getContentComponent())
        content->setBounds(0, 0, getWidth(), getHeight());
}

//==============================================================================
juce::File TarvikApplication::GetApplicationDataFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile(kMakerFolder)
        .getChildFile(ApplicationName);
}

TarvikApplication::TarvikApplication()
{
    m_ApplicationDataFolder = GetApplicationDataFolder();
    m_pSettings = std::make_unique<TarvikSettings>();
    m_pSupportedDeviceTypes = std::make_unique<UpgradeAndAccessChecker>(
        std::initializer_list<int> { kSupportedDeviceTypes[0], kSupportedDeviceTypes[1], kSupportedDeviceTypes[2],
                                     kSupportedDeviceTypes[3], kSupportedDeviceTypes[4] });
    m_pLookAndFeel = std::make_unique<MyLookAndFeel>();
    m_pCommon = std::make_unique<KCommon>(m_ApplicationDataFolder, ApplicationName, TARVIK_VERSION_TEXT);

    // The framework's own hand-over of a second start's command line does not work on every system: this
    // start gives it to the running instance itself, and the framework then ends it before initialise.
    // Handed over, it leaves the files alone: the running instance's device logs are still being written.
    if (! moreThanOneInstanceAllowed())
        m_HandedOver = _HandOverToRunningInstance();
    if (m_HandedOver)
        return;

    const auto userData = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
    MigrateLegacySettings(userData.getChildFile(LegacyName).getChildFile(juce::String(LegacyName) + ".settings"),
                          TarvikSettings::GetDefaultOptions().getDefaultFile());
    MigrateLegacyLibrary(TarvikSettings::GetLegacyLibraryDirectory(), TarvikSettings::GetDefaultLibraryDirectory());
    DeleteDeviceLogs(m_ApplicationDataFolder.getChildFile("Log"));
}

TarvikApplication::~TarvikApplication()
{
    stopTimer();
    m_SecondStarts.Stop();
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
    return WorkingModeMonitor::m_pInstance != nullptr && WorkingModeMonitor::m_pInstance->GetWorkingMode() > WM_Test;
}

void TarvikApplication::initialise(const juce::String& commandLine)
{
    if (m_HandedOver)
    {
        quit();
        return;
    }
    platform::InstallTerminationSignalFlag();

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
    m_pMainWindow->setVisible(true);
    if (m_pMainWindow->getHeight() < MinimumWindowHeight)
        m_pMainWindow->setBounds(m_pMainWindow->getBounds().withHeight(MinimumWindowHeight));
    // A first start has no place yet: the window, now at its least size, goes to the middle of the screen.
    if (! m_pMainWindow->WasRestored())
        m_pMainWindow->centreWithSize(m_pMainWindow->getWidth(), m_pMainWindow->getHeight());

    juce::MessageManager::callAsync([] {
        if (auto* settings = TarvikSettings::m_pInstance)
            settings->ReleaseSaves();
    });

    anotherInstanceStarted(commandLine);
    _StartSecondStartListener();
    startTimer(kTerminationPollMs);

    if (m_pMainWindow == nullptr)
        quit();
}

void TarvikApplication::shutdown()
{
    stopTimer();
    NSLogger::Write(NSLogger::LevelInfo, "Tarvik", "Shutdown", {});
    m_SecondStarts.Stop();
    m_pMainWindow.reset();
    if (m_pSettings != nullptr)
        m_pSettings->ReleaseSaves();
}

void TarvikApplication::anotherInstanceStarted(const juce::String& commandLine)
{
    HandleCommandLine(commandLine, juce::File::getCurrentWorkingDirectory());
}

void TarvikApplication::HandleCommandLine(const juce::String& commandLine, const juce::File& workingFolder)
{
    if (m_pMainWindow == nullptr || m_pMainWindow->GetMainComponent() == nullptr)
        return;
    const juce::File document = FindDocumentToOpen(commandLine, workingFolder);
    if (document == juce::File())
        return;
    if (auto* manager = m_pMainWindow->GetMainComponent()->GetMultiTarvikManager())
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
    if (! platform::TerminationRequested())
        return;
    // The system asks the program to end (a session ending, a service manager): no question could be
    // answered then, so the tool ends as after the main menu's quit.
    stopTimer();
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

bool TarvikApplication::_HandOverToRunningInstance()
{
    const std::string path = GetSecondStartSocketPath();
    if (path.empty())
        return false;
    const std::string message =
        MakeSecondStartMessage(juce::File::getCurrentWorkingDirectory(), getCommandLineParameters());
    if (message.size() > MaxSecondStartMessage)
        return false;
    return platform::SendLocalMessage(path, message, kHandOverTimeoutMs);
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
                app->HandleCommandLine(commandLine, folder);
            }
        });
    });
}

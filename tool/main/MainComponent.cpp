/*
 * Builds the content of the main window and ties its parts together: pages, header, popups,
 * network model, document manager and timers. User commands and model events arrive as bus
 * messages in OnMessage, which hands them to the document manager, a popup or _SelectPage, where
 * pages are switched. Document messages end in _OnDocumentChange, which passes the open document
 * on to the pages and the window title. Single-shot timers put off work that must wait for an
 * overlay, a running scenario or answers from devices. The start, a working mode change and an
 * advanced mode change share one path: the startup timer, then OnAppResumed, then the
 * reconnection.
 */
#include "tool/main/MainComponent.h"

#include "document/MainMenuMessage_SaveFileAsDialog.h"
#include "document/SystemFileLibrary.h"
#include "document/SystemFileMessages.h"
#include "foundation/MainMenuMessage_SelectPage.h"
#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "foundation/QuestionAsker.h"
#include "foundation/TarvikSettings.h"
#include "foundation/WorkingModeMonitor.h"
#include "foundation/MainMenuMessage_WorkingModeChanged.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelMessageTypes.h"
#include "platform/FreedMemory.h"
#include "platform/Processes.h"
#include "scenarios/FirmwareUpdater.h"
#include "content/KorvaneCache.h"
#include "scenarios/MainMenuMessage_BackToPreviousPageAndShowSaveAsDialog.h"
#include "scenarios/MainMenuMessage_OverwriteLocalFileWithRemoteCopyThenGoOnline.h"
#include "scenarios/MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "tool/main/ExportToCFile.h"
#include "tool/main/PagePlaceholder.h"
#include "tool/pages/online/PageGoOnlineV2.h"
#include "tool/pages/roleio/PageRoleIOConfig.h"
#include "tool/pages/system/PageSelectDevices.h"
#include "tool/pages/system/PageSystemAssets.h"
#include "tool/pages/MainMenuMessage_AdvancedModeChanged.h"
#include "tool/pages/system/PageSystemConfig.h"
#include "tool/shell/MainMenuMessage_ExportToCFile.h"
#include "tool/shell/MainMenuMessage_ResetToDefaultHelpFile.h"
#include "tool/shell/MainMenuMessage_SelectCustomHelpFile.h"
#include "tool/shell/MainMenuMessage_ShowAdvancedNetworkSettingsFromMenu.h"
#include "tool/shell/MainMenuMessage_ShowDiagnostics.h"
#include "tool/shell/MainMenuMessage_ShowNews.h"
#include "tool/shell/MainMenuMessage_SupportRequest.h"
#include "tool/shell/UpgradeAndAccessChecker.h"
#include "widgets/help/BuiltInHelpFile.h"
#include "widgets/help/HelpDataFile.h"
#include "widgets/look/KLayoutManager.h"
#include "tool/pages/look/MyLookAndFeel.h"
#include "tool/shell/MainMenuMessage_NewFile.h"
#include "tool/pages/MainMenuMessage_OpenFile.h"
#include "tool/shell/MainMenuMessage_OpenFileDialog.h"
#include "tool/shell/MainMenuMessage_QueryControl.h"
#include "tool/shell/MainMenuMessage_SaveFile.h"
#include "tool/shell/MainMenuMessage_SaveFileAs.h"
#include "tool/shell/MainMenuMessage_ShowMainMenu.h"
#include "tool/pages/MainMenuMessage_ShowPreferences.h"
#include "tool/shell/MainMenuMessage_ShowSelectDevicesPage.h"

const char* const MainComponent::Texts::DataModifiedTitle = "Data modified";
const char* const MainComponent::Texts::DataModifiedText = "Configuration file not saved.\n\n";
const char* const MainComponent::Texts::LoseData = "Yes, lose data";
const char* const MainComponent::Texts::Cancel = "No, cancel";
const char* const MainComponent::Texts::LoadQuestion = "Do you really want to load a file and lose modifications?";
const char* const MainComponent::Texts::Collecting = "Collecting information from the online systems";
const char* const MainComponent::Texts::CollectingTimedOut = "Collecting information timed out";
const char* const MainComponent::Texts::UpdateRequiredTitle = "Tarvik update required";
const char* const MainComponent::Texts::UpdateRequiredText =
    "Tarvik must be updated to include the functionality of the newly available KorVane devices. You have 3 options "
    "to continue:<br/><br/><ul><li><b>Update:</b> please update Tarvik using the update function available in "
    "Dovrel.</li><li><b>Cancel</b> and use all the devices in your network in factory default configuration. Tarvik "
    "is not needed at all for the plug and play operation of your devices in factory default "
    "configuration.</li><li><b>Remove</b> all of your newly available KorVane devices from your network. Tarvik will "
    "be reusable again without the newly available KorVane devices in your network.</li></ul>";
const char* const MainComponent::Texts::QuitTarvik = "Quit Tarvik";
const char* const MainComponent::Texts::HelpFileTitle = "Help File";
const char* const MainComponent::Texts::HelpFileInstructions =
    "Please select a help file to use in place of the default help.";
const char* const MainComponent::Texts::HelpFileFilterText = "Help content";
const char* const MainComponent::Texts::CustomHelpFile = " - Custom help file ";
const char* const MainComponent::Texts::ExportedName = "factory default configuration";

// Set at the start of the constructor and cleared by the destructor if it still points to the
// component being destroyed.
MainComponent* MainComponent::m_pInstance = nullptr;

namespace
{
// Serves both as the wait before the startup timer's first run and as its polling interval while
// the progress overlay is still shown.
constexpr int kStartupDelayMs = 1000;
// Replaces the longer wait once the progress overlay has gone, so that an armed startup timer runs
// almost at once.
constexpr int kStartupAfterOverlayMs = 10;
constexpr int kReconnectDelayMs = 200;
constexpr int kStartupAnimation = 3;
constexpr int kCollectingAnimation = 2;
// Shared by two polls: the retry of the online page while information is collected, and the check
// for new device types.
constexpr int kRetryDelayMs = 1000;
constexpr int kStartupHelpOverlay = 8;
// Past the start overlay's fade-out, whose window-sized layers are the last of the start's big buffers.
constexpr int kReturnFreedMemoryDelayMs = 1000;
constexpr int kHelpFileBufferSize = 8192;
constexpr int kHelpChooserWidth = 600;
constexpr int kHelpChooserHeight = 500;
constexpr int kHelpChooserColourId = 36;
const char* const kHubProgram = "Dovrel";
const char* const kHelpFileName = "Tarvik.khlp";

// The least window size on a display with enough room; resized lowers either value to the room
// that RoomOnDisplay reports.
constexpr int kMinimumWidth = 1220;
constexpr int kMinimumHeight = 600;

// Without a monitor the mode counts as 0, which gives an empty suffix in the window title.
int WorkingModeNow()
{
    return WorkingModeMonitor::m_pInstance != nullptr ? (int) WorkingModeMonitor::m_pInstance->GetWorkingMode() : 0;
}

// Null when the settings object does not exist, so each caller tests the result and falls back to
// a default or skips the step.
juce::PropertiesFile* UserSettings()
{
    return TarvikSettings::m_pInstance != nullptr ? TarvikSettings::m_pInstance->getUserSettings() : nullptr;
}

juce::String ProgramVersion()
{
    return TARVIK_VERSION_TEXT;
}

// An empty string means that no custom help file is chosen. _ReloadHelpFile then takes the default
// one and the window title names none.
juce::String HelpDataFileSetting()
{
    auto* settings = UserSettings();
    return settings != nullptr ? settings->getValue(TarvikSettings::Keys::HelpDataFile) : juce::String();
}

/** The folder suffix of the hub's content and help folders in each working mode. */
juce::String FolderSuffix(int mode)
{
    switch (mode)
    {
        case WM_Test: return "_Test";
        case WM_Development: return "_Dev";
        case WM_AppCoding: return "_Cod";
        default: return {};
    }
}

// Needs both a developer working mode and the stored switch: a switch left on in the settings has
// no effect while the mode is below WM_Development, and missing settings count as off.
bool AdvancedModeOn(int mode)
{
    auto* settings = UserSettings();
    return mode >= WM_Development && settings != nullptr
           && settings->getBoolValue(TarvikSettings::Keys::AdvancedMode, false);
}
} // namespace

// Builds the parts in the order in which they need one another, then the pages, then opens the
// startup document, and leaves connecting to the startup timer. The ids in the list are the
// messages this handler asks for; a new case in OnMessage needs its id here as well.
MainComponent::MainComponent()
    : MessageHandler({ MainMenuMessage_ShowMainMenu::TypeId,
                       MainMenuMessage_SelectPage::TypeId,
                       MainMenuMessage_OverwriteLocalFileWithRemoteCopyThenGoOnline::TypeId,
                       MainMenuMessage_BackToPreviousPageAndShowSaveAsDialog::TypeId,
                       MainMenuMessage_ShowSelectDevicesPage::TypeId,
                       MainMenuMessage_ShowAdvancedNetworkSettingsFromMenu::TypeId,
                       MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario::TypeId,
                       MainMenuMessage_ShowPreferences::TypeId,
                       MainMenuMessage_ShowNews::TypeId,
                       MainMenuMessage_NewFile::TypeId,
                       MainMenuMessage_OpenFile::TypeId,
                       MainMenuMessage_OpenFileDialog::TypeId,
                       MainMenuMessage_SaveFile::TypeId,
                       MainMenuMessage_SaveFileAsDialog::TypeId,
                       MainMenuMessage_SaveFileAs::TypeId,
                       MainMenuMessage_QueryControl::TypeId,
                       MainMenuMessage_ExportToCFile::TypeId,
                       MainMenuMessage_AdvancedModeChanged::TypeId,
                       MainMenuMessage_WorkingModeChanged::TypeId,
                       MainMenuMessage_SelectCustomHelpFile::TypeId,
                       MainMenuMessage_ResetToDefaultHelpFile::TypeId,
                       MainMenuMessage_ShowDiagnostics::TypeId,
                       MainMenuMessage_SupportRequest::TypeId,
                       NetworkModelMessageTypes::RemoteCacheUpdated,
                       SystemFileMessage_OnLoadOrNewFile::TypeId,
                       SystemFileMessage_OnChange::TypeId,
                       NetworkModelMessageTypes::OnNewDeviceType,
                       NetworkModelMessageTypes::OnDeviceTypeLost,
                       NetworkModelMessageTypes::OnUpAndRunning })
{
    m_pInstance = this;

    m_pHelpProvider = std::make_unique<HelpProvider>();
    m_pPopupManager = std::make_unique<PopupManager>(this);
    m_pQuestionAsker = std::make_unique<PopupQuestionAsker>();
    m_pProgressOverlay = std::make_unique<ProgressOverlay>(this);
    m_pMainMenu = std::make_unique<MainMenu>(this, ProgramVersion());
    m_pFirmwareUpdater = std::make_unique<FirmwareUpdater>();

    // The scenario runner lives above the network model, which builds it from the registered factory.
    NetworkModelDeviceScenarios::RegisterWithNetworkModel();
    m_pNetworkModel = std::make_unique<NetworkModel>(this);

    m_pHeader = std::make_unique<HeaderComponent>();
    m_pPageCollection = std::make_unique<PageCollection>();
    // Must exist before the news popup below, which is given a raw pointer to it; the destructor
    // releases the two in the opposite order.
    m_pKorvaneCache = std::make_unique<KorvaneCache>();
    m_pPopupSettings = std::make_unique<PopupSettings>(this);
    m_pPopupSystemFileChooser = std::make_unique<PopupSystemFileChooser>(this);
    m_pPopupSystemFileSaveAs = std::make_unique<PopupSystemFileSaveAs>(this);
    m_pPopupAdvancedNetworkSettings = std::make_unique<PopupAdvancedNetworkSettings>();
    m_pPopupNews = std::make_unique<PopupNews>(m_pKorvaneCache.get());
    m_pDiagnosticWindow = std::make_unique<DiagnosticWindow>();
    // The document manager is built after this builder, so the callback looks the member up at
    // each call instead of capturing it. Until the manager exists, and again once it is gone, the
    // callback returns null.
    m_pSupportInfoBuilder = std::make_unique<SupportInfoBuilder>([this]() -> SystemFile::Ptr {
        return m_pMultiTarvikManager != nullptr ? m_pMultiTarvikManager->GetSystemFile() : nullptr;
    });
    m_pMultiTarvikManager = std::make_unique<MultiTarvikManager>(*this);
    m_pStartupTimer = std::make_unique<StartupTimer>(this);
    m_pReconnectTimer = std::make_unique<ReconnectTimer>();
    m_pFreedMemoryTimer = std::make_unique<FreedMemoryTimer>();
    m_pDelayedMandatoryUpdateTimer = std::make_unique<DelayedMandatoryUpdateTimer>();
    m_pGoToOnlineTabTimer = std::make_unique<GoToOnlineTabTimer>(this);

    setOpaque(true);
    ProgressOverlay::Show(kStartupAnimation, {}, -1.0f);
    _StartHub();

    m_pPopupManager->AddListener(this);
    m_pProgressOverlay->AddListener(this);

    addAndMakeVisible(*m_pHeader);
    addChildComponent(*m_pHelpProvider);
    addChildComponent(*m_pMainMenu);

    // Relies on the page ids being consecutive from PageID_SelectDevices to PageID_OnlineSystems.
    // An id without a page class of its own gets a placeholder, so every id in the range can be
    // selected. Pages are added hidden; _SelectPage shows the one that is entered.
    for (int pageId = PageID_SelectDevices; pageId <= PageID_OnlineSystems; ++pageId)
    {
        PageBase* page = nullptr;
        if (pageId == PageID_OnlineSystems)
            page = new PageGoOnlineV2();
        else if (pageId == PageID_RoleAndIOConfiguration)
            page = new PageRoleIOConfig();
        else if (pageId == PageID_SelectDevices)
            page = new PageSelectDevices();
        else if (pageId == PageID_SystemAssets)
            page = new PageSystemAssets();
        else if (pageId == PageID_SystemConfiguration)
            page = new PageSystemConfig();
        else
            page = new PagePlaceholder(pageId, PagePlaceholder::GetPageTitle(pageId));
        m_Pages.add(page);
        addChildComponent(page);
        m_pPageCollection->add(page);
    }
    // Runs before a document is opened, so that there is a current page when the document's first
    // change message is handled.
    _SelectPage(PageID_SelectDevices);
    if (auto* layout = KLayoutManager::GetDefault())
    {
        m_pAnimator = &layout->m_Animator;
        m_pAnimator->addChangeListener(this);
    }
    _UpdatePageBuffering();

    // The version is written only when it differs from the stored one, which spares a save of the
    // settings at a start with the same version.
    if (auto* settings = UserSettings())
        if (settings->getValue(TarvikSettings::Keys::PreviousAppVersion) != ProgramVersion())
        {
            settings->setValue(TarvikSettings::Keys::PreviousAppVersion, ProgramVersion());
            TarvikSettings::m_pInstance->Save();
        }

    m_pKorvaneCache->addChangeListener(this);
    _ReloadHelpFile();
    _OpenStartupDocument();
    _ProcessNewDeviceType();

    // Comes after the children have been added, because the change of size calls resized, which
    // gives the header, pages and overlays their bounds.
    setSize(800, 600);
    // Marks the coming run as a first run, on which the timer also starts the content cache task
    // and schedules the return of freed memory.
    m_pStartupTimer->m_FirstRun = true;
    m_pStartupTimer->startSingleShot(kStartupDelayMs);

    // The signature is kept as text in the settings and read as a 64-bit number; a missing value
    // reads as 0.
    if (auto* settings = UserSettings())
        if (m_pNetworkModel != nullptr)
            m_pNetworkModel->GetPhysicalNetworks().SetActivePhysicalNetworkSignature(
                settings->getValue(TarvikSettings::Keys::NetworkGroup).getLargeIntValue());
}

// Takes the parts down by hand, because many of them hold raw pointers to one another or to this
// component. Network and message bus stop first, then the listeners are removed while the objects
// they are registered with still live, then the timers go, and after them the objects that the
// timers' callbacks use.
MainComponent::~MainComponent()
{
    if (m_pNetworkModel != nullptr)
        m_pNetworkModel->_Disconnect(false);
    if (auto* bus = MessageQueue::m_pInstance)
        bus->Close();

    m_pPopupManager->RemoveListener(this);
    m_pProgressOverlay->RemoveListener(this);
    m_pKorvaneCache->removeChangeListener(this);
    if (m_pAnimator != nullptr)
        m_pAnimator->removeChangeListener(this);

    m_pExportFileChooser.reset();
    // The timers go before the manager, the popups and the network model, since their callbacks
    // reach these through the owner or the static instances.
    m_pGoToOnlineTabTimer.reset();
    m_pDelayedMandatoryUpdateTimer.reset();
    m_pReconnectTimer.reset();
    m_pFreedMemoryTimer.reset();
    m_pStartupTimer.reset();
    m_pMultiTarvikManager.reset();
    m_pSupportInfoBuilder.reset();
    m_pDiagnosticWindow.reset();
    m_pPopupNews.reset();
    m_pPopupAdvancedNetworkSettings.reset();
    m_pPopupSystemFileSaveAs.reset();
    m_pPopupSystemFileChooser.reset();
    m_pPopupSettings.reset();
    // Released after the news popup, which holds a raw pointer to it.
    m_pKorvaneCache.reset();
    m_pPageCollection.reset();
    m_Pages.clear();
    m_pHeader.reset();
    m_pMainMenu.reset();
    m_pProgressOverlay.reset();
    m_pQuestionAsker.reset();
    m_pPopupManager.reset();
    m_pHelpProvider.reset();
    m_pFirmwareUpdater.reset();
    m_pNetworkModel.reset();
    // The factory was registered in the constructor before the network model was built, and is
    // withdrawn here once the model is gone.
    NetworkModelScenarioRunner::SetFactory(nullptr);

    // A title update requested by _UpdateWindowsTitle may still be waiting. It is dropped here so
    // that handleAsyncUpdate cannot be called on a component that is being destroyed.
    cancelPendingUpdate();
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

//==============================================================================
void MainComponent::_StartHub()
{
    // The hub sits beside the tool; one per user is enough, and a missing hub is no fault of the tool's.
    const auto hub = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile(kHubProgram);
    if (! hub.existsAsFile() || platform::IsProgramRunningForCurrentUser(kHubProgram))
        return;
    platform::StartDetachedProgram(hub.getFullPathName().toStdString());
}

// Picks the first document in steps: a new one in the developer modes unless AutoLoad is set,
// otherwise the last file, otherwise the factory default from the library folder. With an empty
// LastFile, for example, the path is the library folder plus the factory default name and ".rlns".
// A path that cannot serve as a document falls back to a new one.
void MainComponent::_OpenStartupDocument()
{
    if (m_pMultiTarvikManager == nullptr)
        return;
    auto* settings = UserSettings();
    // Missing settings count as AutoLoad being off, so a developer mode then starts with a new
    // document.
    if (WorkingModeNow() >= WM_Development
        && (settings == nullptr || ! settings->getBoolValue(TarvikSettings::Keys::AutoLoad, false)))
    {
        m_pMultiTarvikManager->NewFile();
        return;
    }
    const juce::String lastFile =
        settings != nullptr ? settings->getValue(TarvikSettings::Keys::LastFile) : juce::String();
    // The stored text is tested before a juce::File is made from it, because that class expects an
    // absolute path. A relative path in the settings is passed over in favour of the factory
    // default.
    const juce::File file =
        lastFile.isNotEmpty() && juce::File::isAbsolutePath(lastFile)
            ? juce::File(lastFile)
            : TarvikSettings::GetLibraryFolder().getChildFile(SystemFile::factoryDefaultName + juce::String(".rlns"));
    // A last file that is gone (or a library without its factory default yet) is no fault to report: the
    // start begins a new document. A file that is there but cannot be read is explained. A pipe or device in
    // its place is no document at all: it is passed over, so that nothing holds the start.
    if (! file.existsAsFile())
    {
        m_pMultiTarvikManager->NewFile();
        return;
    }
    if (! SystemFileLibrary::IsRegularFile(file))
    {
        NSLogger::Write(NSLogger::LevelWarning, "System", "Start-up file not opened",
                        file.getFullPathName() + ": not a regular file");
        m_pMultiTarvikManager->NewFile();
        return;
    }
    // The flags follow the same order as in the OpenFile case of OnMessage: this is not a remote
    // copy, and the device selection page is to be shown.
    m_pMultiTarvikManager->OpenFile(file, false, true);
}

void MainComponent::_ShowPopup(PopupContentBase* popup)
{
    if (popup != nullptr)
        PopupManager::ShowPopup(popup);
}

// Runs each bus message by its type id. The casts yield null for an object that does not match its
// id, and such a message is ignored. Commands that save, export or open the main menu first ask
// the current page through _CurrentPageAllowsLeaving, and do nothing when it refuses.
void MainComponent::OnMessage(MessageBaseClass* message)
{
    if (message == nullptr)
        return;
    switch (message->GetTypeId())
    {
        case MainMenuMessage_ShowMainMenu::TypeId:
            if (_CurrentPageAllowsLeaving() && m_pMainMenu != nullptr)
                m_pMainMenu->Show();
            break;
        case MainMenuMessage_SelectPage::TypeId:
            if (auto* select = dynamic_cast<MainMenuMessage_SelectPage*>(message))
                _SelectPage(select->m_PageID);
            break;
        case MainMenuMessage_OverwriteLocalFileWithRemoteCopyThenGoOnline::TypeId:
            if (auto* overwrite = dynamic_cast<MainMenuMessage_OverwriteLocalFileWithRemoteCopyThenGoOnline*>(message))
            {
                // The remote copy is taken over before the page is switched, because _SelectPage
                // works with the manager's current document and saves it on the way to the online
                // page.
                if (m_pMultiTarvikManager != nullptr)
                    m_pMultiTarvikManager->OverwriteLocalFileWithRemoteCopy(overwrite->m_ConfigHash);
                _SelectPage(PageID_OnlineSystems);
            }
            break;
        case MainMenuMessage_BackToPreviousPageAndShowSaveAsDialog::TypeId:
            // _SelectPage records the page it leaves, so this returns to the page shown before the
            // current one. That swaps the two: afterwards the page just left is the previous one.
            _SelectPage(m_PreviousPageID);
            _ShowSaveAs();
            break;
        case MainMenuMessage_ShowSelectDevicesPage::TypeId: _SelectPage(PageID_SelectDevices); break;
        case MainMenuMessage_ShowAdvancedNetworkSettingsFromMenu::TypeId:
            _SelectPage(PageID_SelectDevices);
            // When InitiateSaveAsIfThisIsFactoryDefault returns true, the network settings are not
            // requested. The popup itself is opened by the next case, for the device ids that its
            // message carries.
            if (m_pMultiTarvikManager != nullptr)
                if (const auto document = m_pMultiTarvikManager->GetSystemFile())
                    if (! document->InitiateSaveAsIfThisIsFactoryDefault())
                        NetworkModelDeviceScenarios::ShowAdvancedNetworkSettings(document);
            break;
        case MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario::TypeId:
            if (auto* show = dynamic_cast<MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario*>(message);
                show != nullptr && m_pPopupAdvancedNetworkSettings != nullptr)
            {
                // Configured before it is shown, so that the popup opens with the devices named in
                // this message rather than those of an earlier one.
                m_pPopupAdvancedNetworkSettings->ConfigureForDevicesMissingFixedIP(show->m_DeviceIDs);
                _ShowPopup(m_pPopupAdvancedNetworkSettings.get());
            }
            break;
        case MainMenuMessage_ShowPreferences::TypeId: _ShowPopup(m_pPopupSettings.get()); break;
        case MainMenuMessage_ShowNews::TypeId: _ShowPopup(m_pPopupNews.get()); break;
        case MainMenuMessage_NewFile::TypeId:
            if (m_pMultiTarvikManager != nullptr)
                m_pMultiTarvikManager->NewFile();
            break;
        case MainMenuMessage_OpenFile::TypeId:
            // The order of the conditions matters: the manager is tested first, so the user is not
            // asked when no file could be opened, and the question comes up only if the message
            // wants it and the open document has unsaved changes.
            if (auto* open = dynamic_cast<MainMenuMessage_OpenFile*>(message))
                if (m_pMultiTarvikManager != nullptr
                    && (! open->m_AskFirst || CheckIFRiskOfDataLost(juce::translate(Texts::LoadQuestion))))
                    m_pMultiTarvikManager->OpenFile(juce::File(open->m_FullPath), open->m_RemoteCopy,
                                                    open->m_ShowSelectDevicesPage);
            break;
        case MainMenuMessage_OpenFileDialog::TypeId:
            // The question comes before the chooser. A user who wants to keep the changes is not
            // led through choosing a file first.
            if (CheckIFRiskOfDataLost(juce::translate(Texts::LoadQuestion)))
                _ShowPopup(m_pPopupSystemFileChooser.get());
            break;
        case MainMenuMessage_SaveFile::TypeId:
            if (_CurrentPageAllowsLeaving() && m_pMultiTarvikManager != nullptr)
                m_pMultiTarvikManager->SaveFile();
            break;
        case MainMenuMessage_SaveFileAsDialog::TypeId:
            if (_CurrentPageAllowsLeaving())
                _ShowSaveAs();
            break;
        case MainMenuMessage_SaveFileAs::TypeId:
            if (auto* saveAs = dynamic_cast<MainMenuMessage_SaveFileAs*>(message))
                if (_CurrentPageAllowsLeaving() && m_pMultiTarvikManager != nullptr)
                    m_pMultiTarvikManager->SaveFileAs(juce::File(saveAs->m_FullPath));
            break;
        case MainMenuMessage_QueryControl::TypeId:
            if (m_pMultiTarvikManager != nullptr)
                m_pMultiTarvikManager->QueryControl(true);
            break;
        case MainMenuMessage_ExportToCFile::TypeId:
            if (_CurrentPageAllowsLeaving())
                _ExportToCFile();
            break;
        case MainMenuMessage_SupportRequest::TypeId:
            if (m_pSupportInfoBuilder != nullptr)
                m_pSupportInfoBuilder->Start();
            break;
        case MainMenuMessage_SelectCustomHelpFile::TypeId: _ChooseCustomHelpFile(); break;
        case MainMenuMessage_ResetToDefaultHelpFile::TypeId:
            // The setting is emptied before the reload, because _ReloadHelpFile reads it to decide
            // between the custom and the default file.
            TarvikSettings::SetHelpDataFile({});
            _ReloadHelpFile();
            break;
        case MainMenuMessage_ShowDiagnostics::TypeId:
            if (m_pDiagnosticWindow != nullptr)
                m_pDiagnosticWindow->Show(0);
            break;
        case MainMenuMessage_WorkingModeChanged::TypeId: _OnWorkingModeChanged(); break;
        case MainMenuMessage_AdvancedModeChanged::TypeId: _OnAdvancedModeChanged(); break;
        case SystemFileMessage_OnLoadOrNewFile::TypeId:
        case SystemFileMessage_OnChange::TypeId: _OnDocumentChange(); break;
        case NetworkModelMessageTypes::OnUpAndRunning:
            if (m_pNetworkModel != nullptr && m_pMultiTarvikManager != nullptr)
                if (const auto& document = m_pMultiTarvikManager->GetSystemFile())
                    m_pNetworkModel->EnsureCurrentPhysicalNetworkIsHostingSystem(document->m_SystemName);
            break;
        case NetworkModelMessageTypes::OnNewDeviceType:
            if (m_pDelayedMandatoryUpdateTimer != nullptr)
            {
                // The flag must be set before the timer runs, as the callback does nothing without
                // it. Several new types that arrive before the check share the one flag and so
                // lead to a single check, which looks at all known codes.
                m_pDelayedMandatoryUpdateTimer->m_CheckPending = true;
                m_pDelayedMandatoryUpdateTimer->startSingleShot(kRetryDelayMs);
            }
            break;
        default: break;
    }
}

// Offers the document's present name in the dialog. Without a popup, a manager or an open document
// it does nothing. The name is set before the popup is shown.
void MainComponent::_ShowSaveAs()
{
    if (m_pPopupSystemFileSaveAs == nullptr || m_pMultiTarvikManager == nullptr)
        return;
    const auto& document = m_pMultiTarvikManager->GetSystemFile();
    if (document == nullptr)
        return;
    m_pPopupSystemFileSaveAs->SetName(document->m_SystemName);
    PopupManager::ShowPopup(m_pPopupSystemFileSaveAs.get());
}

// Passes the open document on to the parts that show or use it: the pages, the network settings
// popup, the window title and the network extension. With no document these keep what they had,
// and only the window title is put together again, from the last document part.
void MainComponent::_OnDocumentChange()
{
    const auto document = m_pMultiTarvikManager != nullptr ? m_pMultiTarvikManager->GetSystemFile() : nullptr;
    if (document != nullptr)
    {
        if (m_pPageCollection != nullptr)
            m_pPageCollection->OnSystemDataChange(document);
        if (m_pPopupAdvancedNetworkSettings != nullptr)
            m_pPopupAdvancedNetworkSettings->OnSystemDataChange(document);

        // A changed document named "Hall" gives "Hall * ", an unchanged one "Hall".
        // _UpdateWindowsTitle adds the program name, version, mode and help file to this part.
        m_DocumentWindowTitle = document->m_SystemName + (document->IsModified() ? " * " : "");
        const int mode = WorkingModeNow();
        if (AdvancedModeOn(mode))
            m_DocumentWindowTitle +=
                "   SysKey:" + juce::String::toHexString((int) document->GetNativeModel().conformanceHash)
                + "   DevMode:" + (document->m_ManualIPForDevices ? "Fixed IP" : "DHCP");

        // Keeps the name in the network extension in step with the document, so a renamed document
        // is passed on at its next change message.
        if (m_pNetworkModel != nullptr)
            if (auto* extension = m_pNetworkModel->GetEngine().GetRLNExtension())
                extension->SetAcceptedSystem(CNM::String(document->m_SystemName.toStdString()), 0);
    }
    _UpdateWindowsTitle();
}

// Gives the current page the chance to refuse, for instance before a page switch or a save.
// Without a page collection there is nothing to ask, and leaving is allowed.
bool MainComponent::_CurrentPageAllowsLeaving()
{
    return m_pPageCollection == nullptr || m_pPageCollection->CanSwitchToAnotherContext(m_CurrentPageID, true);
}

// Returns true when the caller may go ahead, not when there is a risk. With no document or no
// unsaved changes it returns true without asking; otherwise the answer decides, and an answer of 1
// means that the user keeps the document.
bool MainComponent::CheckIFRiskOfDataLost(const juce::String& question)
{
    if (m_pMultiTarvikManager == nullptr)
        return true;
    const auto& document = m_pMultiTarvikManager->GetSystemFile();
    if (document == nullptr || ! document->IsModified())
        return true;
    const int answer = QuestionAsker::OkCancel(QuestionAsker::IconQuestion, juce::translate(Texts::DataModifiedTitle),
                                               juce::translate(Texts::DataModifiedText + question),
                                               juce::translate(Texts::LoseData), juce::translate(Texts::Cancel), 1);
    return answer != 1;
}

// Turns Ctrl+N, Ctrl+O and Ctrl+S into the same bus messages that OnMessage handles for other
// senders, so the checks there apply to the keys too. False lets JUCE offer the key to other
// components; true consumes it.
bool MainComponent::keyPressed(const juce::KeyPress& key)
{
    // While a popup is open the shortcuts are off, so a document cannot be replaced or saved by
    // key underneath it.
    if (m_pPopupManager != nullptr && m_pPopupManager->GetView().isVisible())
        return false;
    if (! key.isCurrentlyDown())
        return false;
    const auto modifiers = key.getModifiers();
    const int held = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                     | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;
    // The modifiers stored in the key press must equal those held at this moment, so a press whose
    // keys have changed since is ignored. Shift and Alt are compared but not forbidden:
    // Ctrl+Shift+S, still held, saves just as Ctrl+S does.
    if (! modifiers.isCtrlDown()
        || (modifiers.getRawFlags() & held) != (juce::ModifierKeys::currentModifiers.getRawFlags() & held))
        return false;

    switch (juce::CharacterFunctions::toUpperCase((juce::juce_wchar) key.getKeyCode()))
    {
        case 'N': MessageQueue::QueueMessage(new MainMenuMessage_NewFile()); return true;
        case 'O': MessageQueue::QueueMessage(new MainMenuMessage_OpenFileDialog()); return true;
        case 'S':
            // The factory default is not saved by key. The press still returns true below, so that
            // no other component acts on it.
            if (m_pMultiTarvikManager != nullptr)
                if (const auto& document = m_pMultiTarvikManager->GetSystemFile())
                    if (! document->IsFactoryDefault())
                        MessageQueue::QueueMessage(new MainMenuMessage_SaveFile());
            return true;
        default: return false;
    }
}

// Runs a modal file browser that starts at the current custom file if that still exists. A
// cancelled dialog leaves the setting as it was. Where modal loops are not permitted, no dialog
// appears and the help is just read again.
void MainComponent::_ChooseCustomHelpFile()
{
    const juce::File current(HelpDataFileSetting());
    juce::WildcardFileFilter filter("*.khlp", {}, juce::translate(Texts::HelpFileFilterText));
    juce::FileBrowserComponent browser(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                           | juce::FileBrowserComponent::useTreeView,
                                       current.existsAsFile() ? current : juce::File(), &filter, nullptr);
    juce::FileChooserDialogBox box(juce::translate(Texts::HelpFileTitle), juce::translate(Texts::HelpFileInstructions),
                                   browser, false, findColour(kHelpChooserColourId), this);
#if JUCE_MODAL_LOOPS_PERMITTED
    if (box.show(kHelpChooserWidth, kHelpChooserHeight))
    {
        const auto chosen = browser.getSelectedFile(0);
        if (chosen.existsAsFile())
            TarvikSettings::SetHelpDataFile(chosen.getFullPathName());
    }
#endif
    _ReloadHelpFile();
}

// Returns an empty juce::File when there is no network model or no copy under that name, so
// callers must test the result before using it.
juce::File MainComponent::FindNewestRemoteCopyForName(const juce::String& systemName)
{
    if (m_pNetworkModel == nullptr)
        return {};
    const auto item = m_pNetworkModel->GetRemoteSystemFileCache().FindNewestForName(systemName);
    return item != nullptr ? item->m_File : juce::File();
}

void MainComponent::EnsureCurrentPhysicalNetworkIsHostingSystem(const juce::String& systemName)
{
    if (m_pNetworkModel != nullptr)
        m_pNetworkModel->EnsureCurrentPhysicalNetworkIsHostingSystem(systemName);
}

//==============================================================================
juce::uint32 MainComponent::GetLastFirmwareVersion(int deviceType)
{
    return FirmwareUpdater::GetLastFirmwareVersion((juce::uint32) deviceType).value;
}

// Returns 0 when there is no mandatory image for the device type.
juce::uint32 MainComponent::GetMandatoryFirmwareVersion(int deviceType)
{
    const auto image = FirmwareUpdater::GetMandatoryFirmwareFile((juce::uint32) deviceType);
    return image != nullptr ? image->version.value : 0;
}

void MainComponent::CheckMandatoryFirmwareForSystemWithoutUpdate()
{
    if (m_pMultiTarvikManager != nullptr)
        if (const auto& document = m_pMultiTarvikManager->GetSystemFile())
            FirmwareUpdater::CheckMandatoryFirmwareForSystemWithoutUpdate(document);
}

void MainComponent::OnRemoteAppVersionLowerThanExpected(NetworkModelDevice*) {}

juce::StringArray MainComponent::GetSelectedNetworkInterfacesFullNames()
{
    // The older inclusion list counts only until the preferences store the interfaces turned off.
    if (TarvikSettings::HasNetworkInterfacesOff())
        return {};
    return TarvikSettings::GetNetworkInterfaces();
}

juce::StringArray MainComponent::GetExcludedNetworkInterfacesFullNames()
{
    return TarvikSettings::GetNetworkInterfacesOff();
}

void MainComponent::ClearSelectedNetworkInterfacesFullNames()
{
    TarvikSettings::ClearNetworkInterfaceChoice();
}

int MainComponent::GetFileTransferChunkDelayMs()
{
    return TarvikSettings::m_FileTransferChunkDelayMs;
}

// Must be called whenever one of the three conditions below may have changed. The popup and
// progress overlay callbacks and the animator's change messages do that; the constructor calls it
// once for the starting state.
void MainComponent::_UpdatePageBuffering()
{
    // A page paints from an image of its own only while something moves over it or with it, when every frame would
    // paint it again. At rest that window-sized image would only hold memory.
    const bool moving = (m_pAnimator != nullptr && m_pAnimator->isAnimating())
                        || (m_pProgressOverlay != nullptr && m_pProgressOverlay->IsShown())
                        || (m_pPopupManager != nullptr && m_pPopupManager->GetView().isVisible());
    for (auto* page : m_Pages)
        page->setBufferedToImage(moving);
}

// Also serves the progress overlay through OnProgressOverlayVisible, so the document manager is
// told that it is busy when either kind of overlay appears.
void MainComponent::OnPopupOverlayVisible()
{
    _UpdatePageBuffering();
    if (m_pMultiTarvikManager != nullptr)
        m_pMultiTarvikManager->SetBusy(true);
}

void MainComponent::OnPopupOverlayHidden()
{
    _UpdatePageBuffering();
    if (m_pMultiTarvikManager != nullptr)
        m_pMultiTarvikManager->SetBusy(false);
}

void MainComponent::OnProgressOverlayVisible()
{
    OnPopupOverlayVisible();
}

// Cuts the startup timer's wait short. If the timer last found the overlay shown and set itself
// for another 1000 ms, hiding the overlay sets it to 10 ms instead. A timer that is not armed
// stays off.
void MainComponent::OnProgressOverlayHidden()
{
    OnPopupOverlayHidden();
    if (m_pStartupTimer != nullptr && m_pStartupTimer->IsArmed())
        m_pStartupTimer->startSingleShot(kStartupAfterOverlayMs);
}

// Serves two broadcasters. The animator reports that it has started or stopped, which decides the
// page buffering; the content cache reports new content, which may bring up the news popup.
void MainComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == m_pAnimator)
    {
        _UpdatePageBuffering();
        return;
    }
    if (source != m_pKorvaneCache.get() || m_pKorvaneCache == nullptr || m_pPopupNews == nullptr)
        return;
    if (! m_pPopupNews->DetermineIfNewVersionAvailable())
        return;
    // While the startup timer is armed the popup would come up in the middle of the start, so the
    // news is just noted and the timer shows it on a later run that is not a first run. With the
    // timer idle it appears at once.
    if (m_pStartupTimer != nullptr && m_pStartupTimer->IsArmed())
        m_pStartupTimer->m_NewsPending = true;
    else
        PopupManager::ShowPopup(m_pPopupNews.get());
}

//==============================================================================
void MainComponent::OnAppSuspended()
{
    NSLogger::Write(NSLogger::LevelInfo, "Application", "Suspended", {});
    // This is also the first half of a restart: _OnWorkingModeChanged and _OnAdvancedModeChanged
    // disconnect through it, and the startup timer later reconnects through OnAppResumed.
    if (NetworkModel::m_pInstance != nullptr)
        NetworkModel::m_pInstance->_Disconnect(false);
}

// Brings the program back to work: it reads the help file again, reconnects after a short delay
// and raises the window. The startup timer calls it too, so the connection at program start is
// also made from here.
void MainComponent::OnAppResumed()
{
    NSLogger::Write(NSLogger::LevelInfo, "Application", "Resumed", {});
    if (m_pHelpProvider != nullptr)
        if (auto* help = m_pHelpProvider->GetHelpDataFile())
            help->load(help->GetSourceFile());
    if (m_pReconnectTimer != nullptr)
        m_pReconnectTimer->startSingleShot(kReconnectDelayMs);
    if (auto* top = getTopLevelComponent())
        top->toFront(true);
    // Queued rather than handled directly, so that _OnDocumentChange passes the document on once
    // more after this method has returned.
    if (m_pMultiTarvikManager != nullptr)
        if (const auto& document = m_pMultiTarvikManager->GetSystemFile())
            MessageQueue::QueueMessage(new SystemFileMessage_OnChange(document.get()));
}

void MainComponent::_StartContentCacheTask()
{
    if (m_pKorvaneCache != nullptr)
        m_pKorvaneCache->Reset();
}

// Second stage of the start and of each restart. It waits for the progress overlay by setting
// itself again every 1000 ms, then resumes the program, shows the help overlay if the settings ask
// for it, and finally does either the first-run work or the pending news, not both in one run.
void MainComponent::StartupTimer::sharedTimerCallback()
{
    if (ProgressOverlay::m_pInstance != nullptr && ProgressOverlay::m_pInstance->IsShown())
    {
        startSingleShot(kStartupDelayMs);
        return;
    }
    m_pOwner->OnAppResumed();
    if (auto* settings = UserSettings())
        if (settings->getBoolValue(TarvikSettings::Keys::ShowHelpOverlayAtStartup, false))
            HelpProvider::ShowOverlay(kStartupHelpOverlay);
    if (m_FirstRun)
    {
        // Cleared so that the content cache task starts once per start or working mode change. A
        // run after an advanced mode change does not repeat it.
        m_FirstRun = false;
        m_pOwner->_StartContentCacheTask();
        // The start's animation and snapshots freed several window-sized buffers; the allocator would keep
        // their pages for the program's life.
        m_pOwner->m_pFreedMemoryTimer->startSingleShot(kReturnFreedMemoryDelayMs);
    }
    else if (m_NewsPending && m_pOwner->m_pPopupNews != nullptr)
    {
        m_NewsPending = false;
        PopupManager::ShowPopup(m_pOwner->m_pPopupNews.get());
    }
}

void MainComponent::FreedMemoryTimer::sharedTimerCallback()
{
    platform::ReturnFreedMemory();
}

void MainComponent::ReconnectTimer::sharedTimerCallback()
{
    if (NetworkModel::m_pInstance != nullptr)
        NetworkModel::m_pInstance->_Connect(false);
}

// Repeats every 1000 ms until the progress overlay exists and is hidden and no scenario is
// running, and only then checks the device types. The message about a required update therefore
// does not cut into a running operation.
void MainComponent::DelayedMandatoryUpdateTimer::sharedTimerCallback()
{
    auto* overlay = ProgressOverlay::m_pInstance;
    if (overlay != nullptr && ! overlay->IsShown() && m_CheckPending)
    {
        auto* runner = NetworkModel::m_pInstance != nullptr ? NetworkModel::m_pInstance->GetScenarios() : nullptr;
        if (runner == nullptr || ! runner->IsScenarioRunning())
        {
            // Cleared before the check, so that a new device type reported while the check runs
            // sets it again and is picked up by the test at the end.
            m_CheckPending = false;
            MainComponent::_ProcessNewDeviceType();
        }
    }
    if (m_CheckPending)
        startSingleShot(kRetryDelayMs);
}

// Retries the switch that _SelectPage put off. If information is still missing, _SelectPage starts
// this timer again; otherwise it opens the page.
void MainComponent::GoToOnlineTabTimer::sharedTimerCallback()
{
    m_pOwner->_SelectPage(PageID_OnlineSystems);
}

// Returns the codes that are present in the network but not in the checker's list. If codes 0 and
// 78 are present and the list holds 77, 78 and 79, the result is 0 alone. Without a checker the
// list is empty, so every code present counts as unsupported.
juce::Array<int> MainComponent::FindUnsupportedDeviceTypes()
{
    juce::Array<int> unsupported;
    if (NetworkModel::m_pInstance == nullptr)
        return unsupported;
    auto& presence = NetworkModel::m_pInstance->GetEngine().GetDeviceTypePresenceMonitor();
    const juce::Array<int> supported =
        UpgradeAndAccessChecker::m_pInstance != nullptr ? *UpgradeAndAccessChecker::m_pInstance : juce::Array<int>();
    // Every device counts under its own code when the model knows it, under 0 otherwise.
    for (const int code : { 0, 77, 78, 79, 80, 84 })
        if (presence.GetCount(code) > 0 && ! supported.contains(code))
            unsupported.add(code);
    return unsupported;
}

// Ends the program when an unsupported device type is present, after telling the user what can be
// done. In working modes above WM_Test it returns at once, so that such devices can be used there.
// The log names just the first type found.
void MainComponent::_ProcessNewDeviceType()
{
    if (WorkingModeNow() > WM_Test || NetworkModel::m_pInstance == nullptr)
        return;
    const auto unsupported = FindUnsupportedDeviceTypes();
    if (unsupported.isEmpty())
        return;
    NSLogger::Write(NSLogger::LevelInfo, "Tarvik", "Unsupported device type", juce::String(unsupported[0]));
    QuestionAsker::Message(QuestionAsker::IconWarning, juce::translate(Texts::UpdateRequiredTitle),
                           juce::translate(Texts::UpdateRequiredText), juce::translate(Texts::QuitTarvik));
    // Without a JUCE application object, the message loop is stopped directly instead.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->quit();
    else if (auto* messages = juce::MessageManager::getInstanceWithoutCreating())
        messages->stopDispatchLoop();
}

//==============================================================================
bool MainComponent::_CollectOnlineInformation()
{
    // The method returns true when the online page may open. The firmware cache must have finished
    // its rescan, and every device ready to communicate must have delivered its version and
    // network settings. Devices that are not ready are skipped and do not hold the page up. While
    // the result is false, _SelectPage calls again about once a second.
    bool collecting = false;
    if (m_pFirmwareUpdater != nullptr)
    {
        auto& cache = m_pFirmwareUpdater->GetCache();
        collecting = cache.IsRescanPending() || cache.IsRescanRunning();
    }

    if (m_pNetworkModel != nullptr)
        for (auto& device : m_pNetworkModel->GetDevices().GetDevices())
        {
            if (device == nullptr || ! device->IsReadyToCommunicate())
                continue;
            auto& status = device->m_CurrentStatus;
            bool haveVersion = false, haveSettings = false;
            {
                // The lock covers just the reading of the two flags. The queries below are sent
                // after it is released, so they do not run with the status locked.
                const juce::ScopedLock lock(status.m_Lock);
                haveVersion = status.m_VersionInfo.m_Valid;
                haveSettings = status.m_NetworkSettings.m_Valid;
            }
            // Missing information is requested again on each pass, so a lost answer is made up for
            // by the next retry.
            if (! haveVersion)
                status.QueryVersionInfo();
            if (! haveSettings)
                status.QueryNetworkSettings();
            collecting = collecting || ! haveVersion || ! haveSettings;
        }

    if (! collecting)
    {
        m_CollectingSince = 0;
        return true;
    }
    // A device that never answers must not keep the user from the page: after the deadline it shows with
    // what has arrived.
    const auto now = _GetMillisecondCounter();
    // Zero means that no collection is under way. The first pass that finds something missing
    // notes the time, later passes measure the wait from there, and both ways of returning true
    // set it back to 0 so that the next visit gets the full time again.
    if (m_CollectingSince == 0)
        m_CollectingSince = now;
    else if (now - m_CollectingSince >= (juce::uint32) OnlinePageCollectDeadlineMs)
    {
        NSLogger::Write(NSLogger::LevelInfo, "Tarvik", Texts::CollectingTimedOut, {});
        m_CollectingSince = 0;
        return true;
    }
    return false;
}

// Switches pages in three stages: checks that can refuse, preparation for the online page, and the
// exchange of the two pages. An early return leaves the current page in place. The return while
// information is being collected also starts a timer that calls this method again.
void MainComponent::_SelectPage(int pageId)
{
    // The requested id is compared before it is mapped. The current id is stored in mapped form
    // below, so PageID_OnlineSystemsWithoutFirmwareCheck does not match it, and such a request is
    // carried out even when the online page is already open.
    if (pageId == m_CurrentPageID)
        return;
    if (! _CurrentPageAllowsLeaving())
        return;
    // Two ids lead to the same page; the second differs only in skipping the firmware check below.
    // From here on, target chooses the page and pageId still tells which of the two was asked for.
    const int target = pageId == PageID_OnlineSystemsWithoutFirmwareCheck ? (int) PageID_OnlineSystems : pageId;

    if (target == PageID_OnlineSystems)
    {
        if (! _CollectOnlineInformation())
        {
            if (m_pGoToOnlineTabTimer != nullptr)
                m_pGoToOnlineTabTimer->startSingleShot(kRetryDelayMs);
            ProgressOverlay::Show(kCollectingAnimation, juce::translate(Texts::Collecting), -1.0f);
            return;
        }
        // Takes away the overlay that an earlier pass put up while it was collecting.
        ProgressOverlay::Hide();
        if (m_pMultiTarvikManager != nullptr)
        {
            const auto document = m_pMultiTarvikManager->GetSystemFile();
            // A document another instance controls is not saved here, but its online page is still open to the
            // user: the refusal to save it must not keep the page shut.
            const bool takenOver = document != nullptr && document->m_ControlledElsewhere;
            // When saving fails, the user stays on the current page, so the online page is not
            // entered with a document that could not be saved.
            if (! takenOver && ! m_pMultiTarvikManager->SaveFile())
                return;
            // The mandatory firmware check runs for an ordinary visit with an open document. It is
            // left out when the request says so, in advanced mode, and when another instance
            // controls the document.
            if (pageId != PageID_OnlineSystemsWithoutFirmwareCheck && ! AdvancedModeOn(WorkingModeNow()) && ! takenOver
                && document != nullptr)
                FirmwareUpdater::CheckMandatoryFirmwareForSystemThenUpdate(document, true, {});
        }
    }

    // Both pages are looked up before either is touched. An id without a page leaves its pointer
    // null, and that half of the exchange is skipped.
    PageBase* leaving = nullptr;
    PageBase* entering = nullptr;
    for (auto* page : *m_pPageCollection)
    {
        if (page->GetPageID() == m_CurrentPageID && leaving == nullptr)
            leaving = page;
        if (page->GetPageID() == target && entering == nullptr)
            entering = page;
    }
    if (leaving != nullptr)
    {
        // The page is told first, while it is still visible and active, and is hidden afterwards.
        leaving->OnPageDeactivated();
        leaving->setVisible(false);
        leaving->SetActive(false);
        m_PreviousPageID = m_CurrentPageID;
    }
    // The page is filled and laid out while still hidden, so its first paint shows the current
    // document. It is given its data before it is told that it has been activated. The call to
    // resized is explicit because showing a page does not change its size, and JUCE would not call
    // it.
    if (entering != nullptr)
    {
        entering->SetActive(true);
        entering->OnSystemConfigDataChange();
        entering->OnPageActivated();
        entering->resized();
        entering->setVisible(true);
    }
    if (m_pHeader != nullptr)
        m_pHeader->SetCurrentPage((PageIDs) target);
    // Stored last: while the pages run their callbacks above, m_CurrentPageID still names the page
    // being left.
    m_CurrentPageID = target;
    NSLogger::Write(NSLogger::LevelInfo, "Tarvik", "Switching to page", juce::String(target));
}

// Puts the full title together from the document part, program name, version, mode and custom help
// file. For the document part "Hall * " it begins "Hall *  - TARVIK " and goes on with the
// version. The window is renamed later through an asynchronous update, which merges several
// changes in a row into one.
void MainComponent::_UpdateWindowsTitle()
{
    static const char* const modeSuffixes[] = { "", "", "   [Testing Mode]", "   [Development Mode]",
                                                "   [Coding Mode]" };
    m_FullWindowTitle = m_DocumentWindowTitle + " - TARVIK " + ProgramVersion() + " ";
    const int mode = WorkingModeNow();
    // Guards the table of five suffixes: a mode outside 0 to 4 adds nothing.
    if (juce::isPositiveAndBelow(mode, 5))
        m_FullWindowTitle += modeSuffixes[mode];
    const juce::String helpFile = HelpDataFileSetting();
    if (helpFile.isNotEmpty())
        m_FullWindowTitle += Texts::CustomHelpFile + juce::File(helpFile).getFileName();
    triggerAsyncUpdate();
}

void MainComponent::handleAsyncUpdate()
{
    // Without a window yet the title waits for one (below): asking again at once would keep the message
    // thread busy with nothing else until then.
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->setName(m_FullWindowTitle);
}

// Runs when the component is placed in a window, and sets the title that handleAsyncUpdate could
// not deliver before there was one.
void MainComponent::parentHierarchyChanged()
{
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->setName(m_FullWindowTitle);
}

// Each working mode has its own folder, so switching modes also switches the default help. In
// WM_Development the path ends in "Help_Dev/Tarvik.khlp", in a mode without a suffix in
// "Help/Tarvik.khlp".
juce::File MainComponent::GetDefaultHelpFile()
{
    return KorvaneCache::GetDefaultRoot()
        .getChildFile("Help" + FolderSuffix(WorkingModeNow()))
        .getChildFile(kHelpFileName);
}

// Loads the custom help file if the setting names an existing one, otherwise the default file.
// Callers change the setting or the working mode first and then call this, since both are read
// here.
void MainComponent::_ReloadHelpFile()
{
    juce::File helpFile(HelpDataFileSetting());
    if (! juce::File::isAbsolutePath(HelpDataFileSetting()) || ! helpFile.existsAsFile())
    {
        // A setting that no longer leads to a file is emptied, so that the window title below does
        // not name a help file that is not in use.
        TarvikSettings::SetHelpDataFile({});
        helpFile = GetDefaultHelpFile();
        helpFile.getParentDirectory().createDirectory();
        // The built-in help goes where the hub would put its download; a file already there is never replaced.
        if (! helpFile.exists())
        {
            juce::FileOutputStream out(helpFile, kHelpFileBufferSize);
            if (out.openedOk())
                out.write(BuiltInHelpFile::data, BuiltInHelpFile::size);
        }
    }

    auto help = std::make_unique<HelpDataFile>();
    help->load(helpFile);
    // release gives the new object to the provider, which must take it over. Without a provider
    // the unique_ptr keeps it and deletes it at the end of the method.
    if (m_pHelpProvider != nullptr)
        m_pHelpProvider->ReplaceHelpDataFile(help.release());
    _UpdateWindowsTitle();
}

// Restarts the program in its new mode without closing it: disconnect, load the help of that mode,
// repeat the first run of the startup timer, rebuild the firmware cache and check the device types
// again. The reconnection follows from the startup timer, through OnAppResumed.
void MainComponent::_OnWorkingModeChanged()
{
    OnAppSuspended();
    // The stored switch is turned off when the mode goes down to WM_Test or below, so a later
    // return to a developer mode starts without advanced mode.
    if (WorkingModeNow() <= WM_Test)
        TarvikSettings::SetAdvancedMode(false);
    _ReloadHelpFile();
    if (m_pStartupTimer != nullptr)
    {
        m_pStartupTimer->m_FirstRun = true;
        m_pStartupTimer->startSingleShot(kStartupDelayMs);
    }
    if (m_pFirmwareUpdater != nullptr)
        m_pFirmwareUpdater->GetCache().Rebuild();
    if (m_pDelayedMandatoryUpdateTimer != nullptr)
    {
        m_pDelayedMandatoryUpdateTimer->m_CheckPending = true;
        m_pDelayedMandatoryUpdateTimer->startSingleShot(kRetryDelayMs);
    }
}

// Disconnects and lets the startup timer reconnect. Unlike a working mode change it leaves
// m_FirstRun alone, so the content cache is not reset. The change message queued by OnAppResumed
// also puts the advanced details into the window title or takes them out.
void MainComponent::_OnAdvancedModeChanged()
{
    OnAppSuspended();
    if (m_pStartupTimer != nullptr)
        m_pStartupTimer->startSingleShot(kStartupDelayMs);
}

//==============================================================================
void MainComponent::_ExportToCFile()
{
    auto* settings = UserSettings();
    const juce::String stored =
        settings != nullptr ? settings->getValue(TarvikSettings::Keys::ExportCFile) : juce::String();
    // The dialog starts at the file of the last export, or at the default name in the user's
    // documents folder when no absolute path is stored.
    const juce::File initial = stored.isNotEmpty() && juce::File::isAbsolutePath(stored)
                                   ? juce::File(stored)
                                   : juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                                         .getChildFile(ExportToCFile::DefaultFileName);
    // Kept in a member because launchAsync returns at once and the chooser must live until the
    // user has decided. A further export replaces it.
    m_pExportFileChooser =
        std::make_unique<juce::FileChooser>(juce::translate(ExportToCFile::DialogTitle), initial, juce::String());
    juce::Component::SafePointer<MainComponent> self(this);
    m_pExportFileChooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                          | juce::FileBrowserComponent::warnAboutOverwriting,
                                      [self](const juce::FileChooser& chooser) {
                                          // The dialog can outlast this component. The safe
                                          // pointer turns null when the component is deleted, and
                                          // the result is then dropped.
                                          if (self != nullptr)
                                              self->_ExportToCFile(chooser.getResult());
                                      });
}

void MainComponent::_ExportToCFile(const juce::File& file)
{
    // A cancelled dialog yields an empty juce::File.
    if (file == juce::File())
        return;
    // The old file is kept under the same name with another extension: "DefaultDataModel.c"
    // becomes "DefaultDataModel.bak". A backup from an earlier export is replaced.
    if (file.existsAsFile())
        file.moveFileTo(file.withFileExtension(".bak"));

    juce::MemoryBlock json;
    if (m_pMultiTarvikManager != nullptr)
        if (const auto& document = m_pMultiTarvikManager->GetSystemFile())
        {
            // The export is a copy under the factory default's name: the open document keeps its own name and
            // its unsaved changes, which renaming it would have lost silently.
            juce::MemoryBlock original;
            document->SaveToJSONString(original, false);
            SystemFile::Ptr copy(new SystemFile());
            if (original.getSize() > 0)
                original.setSize(original.getSize() - 1); // the trailing zero byte
            if (copy->LoadFromJSONText(original))
            {
                copy->m_SystemName = Texts::ExportedName;
                copy->SaveToJSONString(json, false);
            }
        }
    // Left in place, the closing zero byte would be written into the source as the escape \000, on
    // top of the zero that C itself adds to a string literal. The size test also keeps the index
    // from running below 0 for an empty block.
    if (json.getSize() > 0 && static_cast<const char*>(json.getData())[json.getSize() - 1] == 0)
        json.setSize(json.getSize() - 1);

    file.getParentDirectory().createDirectory();
    const std::string source =
        ExportToCFile::FormatSource(std::string(static_cast<const char*>(json.getData()), json.getSize()));
    file.replaceWithData(source.data(), source.size());

    if (auto* settings = UserSettings())
    {
        // Remembered so that the next export starts at this file.
        settings->setValue(TarvikSettings::Keys::ExportCFile, file.getFullPathName());
        TarvikSettings::m_pInstance->Save();
    }
}

//==============================================================================
void MainComponent::paint(juce::Graphics& g)
{
    // Covers the whole area, which setOpaque(true) in the constructor promises: JUCE does not
    // paint what lies behind an opaque component.
    g.fillAll(juce::Colours::black);
}

// Returns the largest content area that fits on the window's display: the user area, which leaves
// out task bars, less the window frame. A user area of 1366 by 728 with a frame of 30 at the top
// and 4 on the other sides leaves 1358 by 694. An empty result means that no display was found.
juce::Rectangle<int> MainComponent::RoomOnDisplay(const juce::Component& window)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(window.getScreenBounds());
    if (display == nullptr)
        return {};
    auto room = display->userArea;
    // A frame not known yet (the window manager tells it after the window shows) counts as none.
    if (auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            room = frame->subtractedFrom(room);
    return room;
}

void MainComponent::lookAndFeelChanged()
{
    repaint();
}

// Works from the outside in: first the limits of the window, then the shared layout figures, then
// the bounds of the children. A width of 0 gives nothing to lay out and is passed over.
void MainComponent::resized()
{
    if (getWidth() == 0)
        return;
    auto* layout = MyLookAndFeel::GetDefaultLayout();
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        if (window->getPeer() != nullptr && ! window->isFullScreen())
        {
            // The tool's layout has no fixed-size mode: the window is always resizable down to its least size,
            // which a small display lowers so that the window still fits on it. Made resizable only when it is not:
            // with the native title bar that also brings the window to the front, and this runs at every resize.
            if (! window->isResizable())
                window->setResizable(true, false);
            int minimumWidth = kMinimumWidth, minimumHeight = kMinimumHeight;
            const auto room = RoomOnDisplay(*window);
            if (! room.isEmpty())
            {
                // With a room of 1024 by 768, the least width falls from 1220 to 1024, while the
                // least height stays at 600.
                minimumWidth = juce::jmin(minimumWidth, room.getWidth());
                minimumHeight = juce::jmin(minimumHeight, room.getHeight());
            }
            // Half the largest int stands for no upper limit, and leaves space to add a frame's
            // thickness without overflow.
            window->setResizeLimits(minimumWidth, minimumHeight, std::numeric_limits<int>::max() / 2,
                                    std::numeric_limits<int>::max() / 2);
        }

    // Used when there is no shared layout to supply the header height.
    int headerHeight = 42;
    if (layout != nullptr)
    {
        // The shared layout must be recalculated before the bounds are set below. Setting them
        // calls the children's own resized, which would otherwise find the figures and fonts of
        // the previous size.
        layout->m_LayoutWidth = getWidth();
        layout->m_LayoutHeight = getHeight();
        layout->_CalcLayout();
        layout->_UpdateFonts();
        headerHeight = layout->m_HeaderHeight;
    }

    if (m_pHeader != nullptr)
        m_pHeader->setBounds(0, 0, getWidth(), headerHeight);
    // Hidden pages are sized as well, so a page has its bounds before it is first shown. In a
    // window of 800 by 600 with a header of 42, a page gets 800 by 558.
    for (auto* page : m_Pages)
        page->setBounds(0, headerHeight, getWidth(), getHeight() - headerHeight);
    // The overlays cover the whole component, header included, unlike the pages.
    for (juce::Component* overlay : { (juce::Component*) m_pProgressOverlay.get(),
                                      (juce::Component*) m_pHelpProvider.get(), (juce::Component*) m_pMainMenu.get() })
        if (overlay != nullptr)
            overlay->setBounds(getLocalBounds());
    // Raises the header above its siblings; false keeps the keyboard focus where it is.
    if (m_pHeader != nullptr)
        m_pHeader->toFront(false);
}

#include "tool/main/MainComponent.h"

#include "document/MainMenuMessage_SaveFileAsDialog.h"
#include "document/SystemFileMessages.h"
#include "foundation/MainMenuMessage_SelectPage.h"
#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "foundation/QuestionAsker.h"
#include "foundation/TarvikSettings.h"
#include "foundation/WorkingModeMonitor.h"
#include "network/NetworkModel.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "tool/main/PagePlaceholder.h"
#include "tool/pages/look/MyLookAndFeel.h"
#include "tool/shell/MainMenuMessage_NewFile.h"
#include "tool/shell/MainMenuMessage_OpenFile.h"
#include "tool/shell/MainMenuMessage_OpenFileDialog.h"
#include "tool/shell/MainMenuMessage_QueryControl.h"
#include "tool/shell/MainMenuMessage_SaveFile.h"
#include "tool/shell/MainMenuMessage_SaveFileAs.h"
#include "tool/shell/MainMenuMessage_ShowMainMenu.h"
#include "tool/shell/MainMenuMessage_ShowPreferences.h"
#include "tool/shell/MainMenuMessage_ShowSelectDevicesPage.h"

const char* const MainComponent::Texts::DataModifiedTitle = "Data modified";
const char* const MainComponent::Texts::DataModifiedText = "Configuration file not saved.\n\n";
const char* const MainComponent::Texts::LoseData = "Yes, lose data";
const char* const MainComponent::Texts::Cancel = "No, cancel";
const char* const MainComponent::Texts::LoadQuestion = "Do you really want to load a file and lose modifications?";

MainComponent* MainComponent::m_pInstance = nullptr;

namespace
{
constexpr int kStartupDelayMs = 1000;
constexpr int kStartupAfterOverlayMs = 10;
constexpr int kReconnectDelayMs = 200;
constexpr int kStartupAnimation = 3;
constexpr int kMinimumWidth = 1220;
constexpr int kMinimumHeight = 600;

int WorkingModeNow()
{
    return WorkingModeMonitor::m_pInstance != nullptr ? (int) WorkingModeMonitor::m_pInstance->GetWorkingMode() : 0;
}

juce::PropertiesFile* UserSettings()
{
    return TarvikSettings::m_pInstance != nullptr ? TarvikSettings::m_pInstance->getUserSettings() : nullptr;
}

juce::String ProgramVersion()
{
    return TARVIK_VERSION_TEXT;
}
} // namespace

MainComponent::MainComponent()
    : MessageHandler({ MainMenuMessage_ShowMainMenu::TypeId, MainMenuMessage_SelectPage::TypeId,
                       MainMenuMessage_ShowSelectDevicesPage::TypeId, MainMenuMessage_ShowPreferences::TypeId,
                       MainMenuMessage_NewFile::TypeId, MainMenuMessage_OpenFile::TypeId,
                       MainMenuMessage_OpenFileDialog::TypeId, MainMenuMessage_SaveFile::TypeId,
                       MainMenuMessage_SaveFileAsDialog::TypeId, MainMenuMessage_SaveFileAs::TypeId,
                       MainMenuMessage_QueryControl::TypeId, SystemFileMessage_OnLoadOrNewFile::TypeId,
                       SystemFileMessage_OnChange::TypeId })
{
    m_pInstance = this;

    m_pHelpProvider = std::make_unique<HelpProvider>();
    m_pPopupManager = std::make_unique<PopupManager>(this);
    m_pQuestionAsker = std::make_unique<PopupQuestionAsker>();
    m_pProgressOverlay = std::make_unique<ProgressOverlay>(this);
    m_pMainMenu = std::make_unique<MainMenu>(this, ProgramVersion());

    // The scenario runner lives above the network model, which builds it from the registered factory.
    NetworkModelDeviceScenarios::RegisterWithNetworkModel();
    m_pNetworkModel = std::make_unique<NetworkModel>(this);

    m_pHeader = std::make_unique<HeaderComponent>();
    m_pPageCollection = std::make_unique<PageCollection>();
    m_pPopupSystemFileChooser = std::make_unique<PopupSystemFileChooser>(this);
    m_pPopupSystemFileSaveAs = std::make_unique<PopupSystemFileSaveAs>(this);
    m_pMultiTarvikManager = std::make_unique<MultiTarvikManager>(*this);
    m_pStartupTimer = std::make_unique<StartupTimer>(this);
    m_pReconnectTimer = std::make_unique<ReconnectTimer>(this);

    setOpaque(true);
    ProgressOverlay::Show(kStartupAnimation, {}, -1.0f);

    m_pPopupManager->AddListener(this);
    m_pProgressOverlay->AddListener(this);

    addAndMakeVisible(*m_pHeader);
    addChildComponent(*m_pHelpProvider);
    addChildComponent(*m_pMainMenu);

    for (int pageId = PageID_SelectDevices; pageId <= PageID_OnlineSystems; ++pageId)
    {
        auto* page = m_Pages.add(new PagePlaceholder(pageId, PagePlaceholder::GetPageTitle(pageId)));
        addChildComponent(page);
        m_pPageCollection->add(page);
    }
    _SelectPage(PageID_SelectDevices);

    if (auto* settings = UserSettings())
        if (settings->getValue(TarvikSettings::Keys::PreviousAppVersion) != ProgramVersion())
        {
            settings->setValue(TarvikSettings::Keys::PreviousAppVersion, ProgramVersion());
            TarvikSettings::m_pInstance->saveIfNeeded();
        }

    _OpenStartupDocument();

    setSize(800, 600);
    m_pStartupTimer->m_FirstRun = true;
    m_pStartupTimer->startSingleShot(kStartupDelayMs);

    if (auto* settings = UserSettings())
        if (m_pNetworkModel != nullptr)
            m_pNetworkModel->GetPhysicalNetworks().SetActivePhysicalNetworkSignature(
                settings->getValue(TarvikSettings::Keys::NetworkGroup).getLargeIntValue());
}

MainComponent::~MainComponent()
{
    if (m_pNetworkModel != nullptr)
        m_pNetworkModel->_Disconnect(false);
    if (auto* bus = MessageQueue::m_pInstance)
        bus->Close();

    m_pPopupManager->RemoveListener(this);
    m_pProgressOverlay->RemoveListener(this);

    m_pReconnectTimer.reset();
    m_pStartupTimer.reset();
    m_pMultiTarvikManager.reset();
    m_pPopupSystemFileSaveAs.reset();
    m_pPopupSystemFileChooser.reset();
    m_pPageCollection.reset();
    m_Pages.clear();
    m_pHeader.reset();
    m_pMainMenu.reset();
    m_pProgressOverlay.reset();
    m_pQuestionAsker.reset();
    m_pPopupManager.reset();
    m_pHelpProvider.reset();
    m_pNetworkModel.reset();
    NetworkModelScenarioRunner::SetFactory(nullptr);

    cancelPendingUpdate();
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

//==============================================================================
void MainComponent::_OpenStartupDocument()
{
    if (m_pMultiTarvikManager == nullptr)
        return;
    auto* settings = UserSettings();
    if (WorkingModeNow() >= WM_Development
        && (settings == nullptr || ! settings->getBoolValue(TarvikSettings::Keys::AutoLoad, false)))
    {
        m_pMultiTarvikManager->NewFile();
        return;
    }
    const juce::String lastFile =
        settings != nullptr ? settings->getValue(TarvikSettings::Keys::LastFile) : juce::String();
    const juce::File file =
        lastFile.isNotEmpty() && juce::File::isAbsolutePath(lastFile)
            ? juce::File(lastFile)
            : TarvikSettings::GetLibraryFolder().getChildFile(SystemFile::factoryDefaultName + juce::String(".rlns"));
    m_pMultiTarvikManager->OpenFile(file, false, true);
}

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
        case MainMenuMessage_ShowSelectDevicesPage::TypeId: _SelectPage(PageID_SelectDevices); break;
        case MainMenuMessage_ShowPreferences::TypeId:
            if (m_ShowPreferences)
                m_ShowPreferences();
            break;
        case MainMenuMessage_NewFile::TypeId:
            if (m_pMultiTarvikManager != nullptr)
                m_pMultiTarvikManager->NewFile();
            break;
        case MainMenuMessage_OpenFile::TypeId:
            if (auto* open = dynamic_cast<MainMenuMessage_OpenFile*>(message))
                if (m_pMultiTarvikManager != nullptr)
                    m_pMultiTarvikManager->OpenFile(juce::File(open->m_FullPath), open->m_RemoteCopy,
                                                    open->m_ShowSelectDevicesPage);
            break;
        case MainMenuMessage_OpenFileDialog::TypeId:
            if (CheckIFRiskOfDataLost(juce::translate(Texts::LoadQuestion)) && m_pPopupSystemFileChooser != nullptr)
                PopupManager::ShowPopup(m_pPopupSystemFileChooser.get());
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
        case SystemFileMessage_OnLoadOrNewFile::TypeId:
        case SystemFileMessage_OnChange::TypeId: _OnDocumentChange(); break;
        default: break;
    }
}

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

void MainComponent::_OnDocumentChange()
{
    const auto document = m_pMultiTarvikManager != nullptr ? m_pMultiTarvikManager->GetSystemFile() : nullptr;
    if (document != nullptr)
    {
        if (m_pPageCollection != nullptr)
            m_pPageCollection->OnSystemDataChange(document);
        m_DocumentWindowTitle = document->m_SystemName + (document->IsModified() ? " * " : "");
    }
    _UpdateWindowsTitle();
}

bool MainComponent::_CurrentPageAllowsLeaving()
{
    return m_pPageCollection == nullptr || m_pPageCollection->CanSwitchToAnotherContext(m_CurrentPageID, true);
}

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
juce::uint32 MainComponent::GetLastFirmwareVersion(int)
{
    return 0; // no firmware cache yet
}

void MainComponent::OnRemoteAppVersionLowerThanExpected(NetworkModelDevice*) {}

juce::StringArray MainComponent::GetSelectedNetworkInterfacesFullNames()
{
    return TarvikSettings::GetNetworkInterfaces();
}

void MainComponent::ClearSelectedNetworkInterfacesFullNames()
{
    TarvikSettings::SetNetworkInterfaces({});
}

int MainComponent::GetFileTransferChunkDelayMs()
{
    return TarvikSettings::m_FileTransferChunkDelayMs;
}

void MainComponent::OnPopupOverlayVisible()
{
    if (m_pMultiTarvikManager != nullptr)
        m_pMultiTarvikManager->SetBusy(true);
}

void MainComponent::OnPopupOverlayHidden()
{
    if (m_pMultiTarvikManager != nullptr)
        m_pMultiTarvikManager->SetBusy(false);
}

void MainComponent::OnProgressOverlayVisible()
{
    OnPopupOverlayVisible();
}

void MainComponent::OnProgressOverlayHidden()
{
    OnPopupOverlayHidden();
    if (m_pStartupTimer != nullptr && m_pStartupTimer->IsArmed())
        m_pStartupTimer->startSingleShot(kStartupAfterOverlayMs);
}

void MainComponent::changeListenerCallback(juce::ChangeBroadcaster*) {}

//==============================================================================
void MainComponent::OnAppSuspended()
{
    NSLogger::Write(NSLogger::LevelInfo, "Application", "Suspended", {});
    if (NetworkModel::m_pInstance != nullptr)
        NetworkModel::m_pInstance->_Disconnect(false);
}

void MainComponent::OnAppResumed()
{
    NSLogger::Write(NSLogger::LevelInfo, "Application", "Resumed", {});
    if (m_pReconnectTimer != nullptr)
        m_pReconnectTimer->startSingleShot(kReconnectDelayMs);
    if (auto* top = getTopLevelComponent())
        top->toFront(true);
    if (m_pMultiTarvikManager != nullptr)
        if (const auto& document = m_pMultiTarvikManager->GetSystemFile())
            document->TriggerChangeNotification();
}

void MainComponent::StartupTimer::sharedTimerCallback()
{
    if (ProgressOverlay::m_pInstance != nullptr && ProgressOverlay::m_pInstance->IsShown())
    {
        startSingleShot(kStartupDelayMs);
        return;
    }
    m_FirstRun = false;
    m_pOwner->OnAppResumed();
}

void MainComponent::ReconnectTimer::sharedTimerCallback()
{
    if (NetworkModel::m_pInstance != nullptr)
        NetworkModel::m_pInstance->_Connect(false);
}

//==============================================================================
void MainComponent::_SelectPage(int pageId)
{
    if (pageId == m_CurrentPageID)
        return;
    if (! _CurrentPageAllowsLeaving())
        return;
    const int target = pageId == PageID_OnlineSystemsWithoutFirmwareCheck ? (int) PageID_OnlineSystems : pageId;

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
        leaving->OnPageDeactivated();
        leaving->setVisible(false);
        leaving->SetActive(false);
        m_PreviousPageID = m_CurrentPageID;
    }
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
    m_CurrentPageID = target;
    NSLogger::Write(NSLogger::LevelInfo, "Tarvik", "Switching to page", juce::String(target));
}

void MainComponent::_UpdateWindowsTitle()
{
    static const char* const modeSuffixes[] = { "", "", "   [Testing Mode]", "   [Development Mode]",
                                                "   [Coding Mode]" };
    m_FullWindowTitle = m_DocumentWindowTitle + " - TARVIK " + ProgramVersion() + " ";
    const int mode = WorkingModeNow();
    if (juce::isPositiveAndBelow(mode, 5))
        m_FullWindowTitle += modeSuffixes[mode];
    triggerAsyncUpdate();
}

void MainComponent::handleAsyncUpdate()
{
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->setName(m_FullWindowTitle);
    else
        triggerAsyncUpdate();
}

void MainComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void MainComponent::lookAndFeelChanged()
{
    repaint();
}

void MainComponent::resized()
{
    if (getWidth() == 0)
        return;
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        if (window->getPeer() != nullptr && ! window->isFullScreen())
        {
            window->setResizable(true, false);
            window->setResizeLimits(kMinimumWidth, kMinimumHeight, std::numeric_limits<int>::max() / 2,
                                    std::numeric_limits<int>::max() / 2);
        }

    auto* layout = MyLookAndFeel::GetDefaultLayout();
    int headerHeight = 42;
    if (layout != nullptr)
    {
        layout->m_LayoutWidth = getWidth();
        layout->m_LayoutHeight = getHeight();
        layout->_CalcLayout();
        layout->_UpdateFonts();
        headerHeight = layout->m_HeaderHeight;
    }

    if (m_pHeader != nullptr)
        m_pHeader->setBounds(0, 0, getWidth(), headerHeight);
    for (auto* page : m_Pages)
        page->setBounds(0, headerHeight, getWidth(), getHeight() - headerHeight);
    for (juce::Component* overlay : { (juce::Component*) m_pProgressOverlay.get(),
                                      (juce::Component*) m_pHelpProvider.get(), (juce::Component*) m_pMainMenu.get() })
        if (overlay != nullptr)
            overlay->setBounds(getLocalBounds());
    if (m_pHeader != nullptr)
        m_pHeader->toFront(false);
}

#pragma once

#include "foundation/MessageHandler.h"
#include "foundation/SharedTimer.h"
#include "network/NetworkModelHandler.h"
#include "tool/files/PopupSystemFileChooser.h"
#include "tool/files/PopupSystemFileSaveAs.h"
#include "tool/header/HeaderComponent.h"
#include "tool/diagnostics/DiagnosticWindow.h"
#include "tool/header/MainMenu.h"
#include "tool/news/PopupNews.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings.h"
#include "tool/pages/PageCollection.h"
#include "tool/settings/PopupSettings.h"
#include "tool/shell/MultiTarvikManager.h"
#include "tool/support/SupportInfoBuilder.h"
#include "widgets/help/HelpProvider.h"
#include "widgets/popups/PopupManager.h"
#include "widgets/popups/PopupQuestionAsker.h"
#include "widgets/popups/ProgressOverlay.h"

#include <memory>

class FirmwareUpdater;
class KorvaneCache;
class NetworkModel;

/** The content of the tool's main window and the coordinator of the tool: it owns the network model, the
    popups and overlays, the header and the main menu, the pages and the multi-instance manager (which holds
    the open document), and turns the commands of the header, the menu and the popups into calls on them.
    The application object creates one as the main window's content. Message thread only. */
class MainComponent : public juce::Component,
                      public juce::ChangeListener,
                      public MessageHandler,
                      public juce::AsyncUpdater,
                      public NetworkModelHandler,
                      public PopupManager::Listener,
                      public ProgressOverlay::Listener,
                      public MultiTarvikManager::Owner,
                      public MainMenu::Owner,
                      public PopupSettings::Owner
{
public:
    MainComponent();
    ~MainComponent() override;

    // MessageHandler
    void OnMessage(MessageBaseClass* message) override;

    /** True when nothing unsaved would be lost, or the user agrees to lose it. */
    bool CheckIFRiskOfDataLost(const juce::String& question) override;
    void CheckMandatoryFirmwareForSystemWithoutUpdate() override;
    juce::File FindNewestRemoteCopyForName(const juce::String& systemName) override;
    void EnsureCurrentPhysicalNetworkIsHostingSystem(const juce::String& systemName) override;

    MultiTarvikManager* GetMultiTarvikManager() override { return m_pMultiTarvikManager.get(); }

    // NetworkModelHandler
    juce::uint32 GetLastFirmwareVersion(int deviceType) override;
    juce::uint32 GetMandatoryFirmwareVersion(int deviceType) override;
    void OnRemoteAppVersionLowerThanExpected(NetworkModelDevice* device) override;
    juce::StringArray GetSelectedNetworkInterfacesFullNames() override;
    juce::StringArray GetExcludedNetworkInterfacesFullNames() override;
    void ClearSelectedNetworkInterfacesFullNames() override;
    int GetFileTransferChunkDelayMs() override;

    void OnPopupOverlayVisible() override;
    void OnPopupOverlayHidden() override;
    void OnProgressOverlayVisible() override;
    void OnProgressOverlayHidden() override;

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void handleAsyncUpdate() override;
    void parentHierarchyChanged() override;

    /** The suspend step: the network model disconnects. */
    void OnAppSuspended() override;
    /** The resume step: the network model reconnects 200 ms later and the document is announced again. */
    void OnAppResumed() override;

    /** Ends the tool, after telling the user, when a device of a type this version does not know is online
        (working modes 0 to 2 only). */
    static void _ProcessNewDeviceType();
    /** The device types online that this version does not support; empty when the check passes. */
    static juce::Array<int> FindUnsupportedDeviceTypes();

    bool keyPressed(const juce::KeyPress& key) override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    /** Shows the page of the id (6: the online systems), when the current page may be left. */
    void _SelectPage(int pageId);
    void _UpdateWindowsTitle();
    void _ReloadHelpFile();
    /** Asks for the C file to write the open document into. */
    void _ExportToCFile();
    /** Writes the document as C source into the file (the chooser's result; an empty file does nothing). */
    void _ExportToCFile(const juce::File& file);

    /** The help file the tool loads in this working mode when no custom one is chosen. */
    static juce::File GetDefaultHelpFile();
    /** Where a window's content may lie on the display it is on: the display's user area (no task bar or panel)
        less the window's frame. Empty when no display is known. */
    static juce::Rectangle<int> RoomOnDisplay(const juce::Component& window);

    int GetCurrentPageID() const noexcept { return m_CurrentPageID; }
    HeaderComponent* GetHeader() const noexcept { return m_pHeader.get(); }
    MainMenu* GetMainMenu() const noexcept { return m_pMainMenu.get(); }
    PopupSystemFileChooser* GetSystemFileChooser() const noexcept { return m_pPopupSystemFileChooser.get(); }
    PopupSystemFileSaveAs* GetSystemFileSaveAs() const noexcept { return m_pPopupSystemFileSaveAs.get(); }
    PopupSettings* GetPopupSettings() const noexcept { return m_pPopupSettings.get(); }
    PopupNews* GetPopupNews() const noexcept { return m_pPopupNews.get(); }
    PopupAdvancedNetworkSettings* GetPopupAdvancedNetworkSettings() const noexcept
    {
        return m_pPopupAdvancedNetworkSettings.get();
    }
    DiagnosticWindow* GetDiagnosticWindow() const noexcept { return m_pDiagnosticWindow.get(); }
    NetworkModel* GetNetworkModel() const noexcept { return m_pNetworkModel.get(); }
    FirmwareUpdater* GetFirmwareUpdater() const noexcept { return m_pFirmwareUpdater.get(); }
    const juce::String& GetFullWindowTitle() const noexcept { return m_FullWindowTitle; }

    struct Texts
    {
        static const char* const DataModifiedTitle;
        static const char* const DataModifiedText;
        static const char* const LoseData;
        static const char* const Cancel;
        static const char* const LoadQuestion;
        static const char* const Collecting;
        static const char* const CollectingTimedOut;
        static const char* const UpdateRequiredTitle;
        static const char* const UpdateRequiredText;
        static const char* const QuitTarvik;
        static const char* const HelpFileTitle;
        static const char* const HelpFileInstructions;
        static const char* const HelpFileFilterText;
        static const char* const CustomHelpFile;
        static const char* const ExportedName;
    };

    /** Collecting the online page's information gives up after this long and shows the page with what it has. */
    static constexpr int OnlinePageCollectDeadlineMs = 20000;

protected:
    /** The millisecond counter the online page's deadline runs on; tests replace it to run on their own clock. */
    virtual juce::uint32 _GetMillisecondCounter() const { return juce::Time::getMillisecondCounter(); }

private:
    /** The first run after start and every run after a mode change: reconnects the network model once the
        start-up animation is over. */
    class StartupTimer : public SharedTimer
    {
    public:
        explicit StartupTimer(MainComponent* owner) : SharedTimer("StartupTimer"), m_pOwner(owner) {}
        void sharedTimerCallback() override;

        bool m_FirstRun = false;
        bool m_NewsPending = false;

    private:
        MainComponent* m_pOwner;
    };

    class ReconnectTimer : public SharedTimer
    {
    public:
        ReconnectTimer() : SharedTimer("ReconnectTimer") {}
        void sharedTimerCallback() override;
    };

    /** Hands the start's freed buffers back to the system once, a while after the start. Owned, so that a quit
        before it runs leaves nothing behind. */
    class FreedMemoryTimer : public SharedTimer
    {
    public:
        FreedMemoryTimer() : SharedTimer("FreedMemoryTimer") {}
        void sharedTimerCallback() override;
    };

    /** Runs the device-type check once nothing is busy. */
    class DelayedMandatoryUpdateTimer : public SharedTimer
    {
    public:
        DelayedMandatoryUpdateTimer() : SharedTimer("DelayedMandatoryUpdateTimer") {}
        void sharedTimerCallback() override;

        bool m_CheckPending = false;
    };

    /** Asks for the online page again while its information is being collected. */
    class GoToOnlineTabTimer : public SharedTimer
    {
    public:
        explicit GoToOnlineTabTimer(MainComponent* owner) : SharedTimer("GoToOnlineTabTimer"), m_pOwner(owner) {}
        void sharedTimerCallback() override;

    private:
        MainComponent* m_pOwner;
    };

    bool _CurrentPageAllowsLeaving();
    /** The online page's preparation: false while information is still being collected. */
    bool _CollectOnlineInformation();
    void _StartHub();
    void _StartContentCacheTask();
    void _UpdatePageBuffering();
    void _OnWorkingModeChanged();
    void _OnAdvancedModeChanged();
    void _ChooseCustomHelpFile();
    void _ShowPopup(PopupContentBase* popup);
    void _OpenStartupDocument();
    void _OnDocumentChange();
    void _ShowSaveAs();

    juce::TooltipWindow m_TooltipWindow;
    std::unique_ptr<NetworkModel> m_pNetworkModel;
    std::unique_ptr<FirmwareUpdater> m_pFirmwareUpdater;
    std::unique_ptr<HelpProvider> m_pHelpProvider;
    std::unique_ptr<PopupManager> m_pPopupManager;
    std::unique_ptr<PopupQuestionAsker> m_pQuestionAsker;
    std::unique_ptr<ProgressOverlay> m_pProgressOverlay;
    std::unique_ptr<MainMenu> m_pMainMenu;
    std::unique_ptr<HeaderComponent> m_pHeader;
    int m_CurrentPageID = 0;
    int m_PreviousPageID = 0;
    std::unique_ptr<PageCollection> m_pPageCollection;
    std::unique_ptr<KorvaneCache> m_pKorvaneCache;
    std::unique_ptr<PopupSettings> m_pPopupSettings;
    std::unique_ptr<PopupSystemFileChooser> m_pPopupSystemFileChooser;
    std::unique_ptr<PopupSystemFileSaveAs> m_pPopupSystemFileSaveAs;
    std::unique_ptr<PopupAdvancedNetworkSettings> m_pPopupAdvancedNetworkSettings;
    std::unique_ptr<PopupNews> m_pPopupNews;
    std::unique_ptr<DiagnosticWindow> m_pDiagnosticWindow; // built hidden, shown from the menu
    std::unique_ptr<SupportInfoBuilder> m_pSupportInfoBuilder;
    juce::String m_FullWindowTitle;
    juce::String m_DocumentWindowTitle;
    std::unique_ptr<MultiTarvikManager> m_pMultiTarvikManager;
    std::unique_ptr<StartupTimer> m_pStartupTimer;
    std::unique_ptr<ReconnectTimer> m_pReconnectTimer;
    std::unique_ptr<FreedMemoryTimer> m_pFreedMemoryTimer;
    std::unique_ptr<DelayedMandatoryUpdateTimer> m_pDelayedMandatoryUpdateTimer;
    std::unique_ptr<GoToOnlineTabTimer> m_pGoToOnlineTabTimer;
    std::unique_ptr<juce::FileChooser> m_pExportFileChooser;
    juce::OwnedArray<PageBase> m_Pages;             // in page-id order; the collection only points at them
    juce::ComponentAnimator* m_pAnimator = nullptr; // the look's, which outlives this component
    juce::uint32 m_CollectingSince = 0; // millisecond counter when the online page's collecting began; 0: none

    static MainComponent* m_pInstance;

    JUCE_DECLARE_NON_COPYABLE(MainComponent)
};

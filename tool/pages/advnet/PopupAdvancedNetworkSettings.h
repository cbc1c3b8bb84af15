#pragma once

#include "document/SystemFile.h"
#include "protocol/CNMInstanceID.h"
#include "protocol/CNMNetworkInterface.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_BasePage.h"
#include "widgets/buttons/ButtonBar.h"
#include "widgets/popups/PopupContentBase.h"

#include <functional>
#include <memory>
#include <optional>

/** The "ADVANCED NETWORK SETTINGS" popup: a bar of three page buttons over one visible page (device addresses,
    asset multicast addresses, PTP), or the device page alone for devices about to join the system. Pages edit
    temporary values; APPLY confirms, writes them into the document and, when the device page changed, saves
    the document and starts the synchronisation of the system's devices. The main component owns the one
    popup. Message thread only. */
class PopupAdvancedNetworkSettings : public PopupContentBase, public juce::ChangeListener, public juce::Timer
{
public:
    enum PageIndex
    {
        Page_Devices = 0,
        Page_Assets,
        Page_PTP,
        Page_Count
    };

    /** Builds the page of an index; the popup owns what it returns. */
    using PageFactory =
        std::function<std::unique_ptr<PopupAdvancedNetworkSettings_BasePage>(PopupAdvancedNetworkSettings&, int)>;

    PopupAdvancedNetworkSettings();
    ~PopupAdvancedNetworkSettings() override;

    // PopupContentBase
    void OnShow() override;
    void OnClose() override;
    juce::String GetTitle() override;
    void GetExpectedSize(int maxWidth, int maxHeight, int& width, int& height) override;
    int GetFooterButtonCount() override { return 2; }
    juce::String GetFooterButtonText(int index) override;
    int OnFooterButton(int index) override;
    int GetHelpOverlayID() override { return 5; }

    /** A page button was clicked. */
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    /** The evaluation: APPLY's state and the footer's caution. */
    void timerCallback() override;

    /** A document was loaded or changed: every page is reset from it. */
    void OnSystemDataChange(SystemFile::Ptr document);
    /** The devices that lack a fixed address; an empty list selects the full mode. */
    void ConfigureForDevicesMissingFixedIP(const juce::Array<CNM::InstanceID>& devices);

    void resized() override;

    /** Replaces how pages are built (the default builds the pages that exist so far). */
    void SetPageFactory(PageFactory factory) { m_PageFactory = std::move(factory); }

    /** Runs the evaluation again shortly (a page's devices or checks changed). */
    void RestartEvaluation() { _StartEvaluationTimer(); }

    /** A page stored a temporary value outside a reset. */
    void _OnPageEdited();

    const juce::OwnedArray<PopupAdvancedNetworkSettings_BasePage>& GetPages() const { return m_Pages; }
    ButtonBar& GetButtonBar() { return m_ButtonBar; }
    int GetCurrentPageIndex() const { return m_CurrentPageIndex; }
    bool IsConfirming() const { return m_bConfirming; }
    const juce::Array<CNM::InstanceID>& GetDevicesToBeAdded() const { return m_DevicesToBeAdded; }
    SystemFile::Ptr GetSystemFile() const { return m_pSystemFile; }

    struct Texts
    {
        static const char* const Title;
        static const char* const Cancel;
        static const char* const Apply;
        static const char* const PageDevices;
        static const char* const PageAssets;
        static const char* const PagePTP;
        static const char* const ConfirmTitle;
        static const char* const ConfirmTail;
        static const char* const ConfirmCancel;
        static const char* const ConfirmApply;
        static const char* const Caution;
        static const char* const EditsDiscarded;
        static const char* const NotAppliedTitle;
        static const char* const NotAppliedText;
        static const char* const NotSavedTitle;
        static const char* const NotSavedText;
        static const char* const NotSentTitle;
        static const char* const NotSentText;
        static const char* const NoRunner;
        static const char* const ScenarioRunning;
        static const char* const NoActiveNetwork;
        static const char* const NoDevice;
        static const char* const PrecheckFailed;
    };

    static constexpr int EvaluationDelayMs = 50;
    static constexpr int ButtonBarHeight = 40;

protected:
    /** (Re)starts the one-shot evaluation; tests run it on a clock of their own. */
    virtual void _StartEvaluationTimer() { startTimer(EvaluationDelayMs); }
    /** The host's interfaces as the network model knows them; none without a network model. */
    virtual std::optional<CNM::NetworkInterfaceList> _GetHostInterfaces();
    /** Starts the synchronisation of the system's devices; the reason, for the user, when nothing was sent. */
    virtual juce::String _StartSynchronisation();

private:
    bool _IsFullMode() const { return m_DevicesToBeAdded.isEmpty(); }
    void _BuildPages();
    void _DeletePages();
    void _ShowPage(int index);
    int _Apply();
    void _RepaintPopupLayer();
    void _EnablePages();
    /** Shown by the popup layer (on top or under another page). */
    bool _IsInPopupLayer() const;

    SystemFile::Ptr m_pSystemFile;
    bool m_bConfirming = false;
    juce::Array<CNM::InstanceID> m_DevicesToBeAdded;
    ButtonBar m_ButtonBar;
    juce::OwnedArray<PopupAdvancedNetworkSettings_BasePage> m_Pages;
    int m_CurrentPageIndex = 0;
    PageFactory m_PageFactory;
    bool m_bPagesFresh = false;  // built and not yet reset from a document
    int m_PageGeneration = 0;    // counts resets and deletions: APPLY's confirmed edits are gone when it moved
    bool m_bSavePending = false; // the device page's values are in the document, which could not be saved
    juce::String m_ResetNote;    // the footer's word that a reset discarded edits, until the next edit

    JUCE_DECLARE_NON_COPYABLE(PopupAdvancedNetworkSettings)
};

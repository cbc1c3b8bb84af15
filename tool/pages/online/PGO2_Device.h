#pragma once

#include "document/SystemFile.h"
#include "foundation/BlinkingTimerManager.h"
#include "foundation/MessageHandler.h"
#include "network/NetworkModelDevice.h"
#include "tool/pages/online/PGO2_Device_KWLANMembers.h"
#include "widgets/base/ComponentEnhancer.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/buttons/SVGButton.h"
#include "widgets/editors/KDropdownList.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/lists/VariableHeightItemBase.h"
#include "widgets/look/KIcon.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PGO2_System;

/** A device tile: one online device of a system card. Shows the device's picture, name and warning, and four
    lists that change the device's role, I/O settings and connect patch live (only on the current system's
    card); blinks on a call or an alarm, draws the daisy-chain connectors of beltpacks and, for developers, the
    device's raw status. A tile of another system is read-only and can be dragged onto the current system.
    Bus messages of its device only request an update; one asynchronous update serves a burst. Message thread
    only. */
class PGO2_Device : public VariableHeightItemBase,
                    public EditionCallback,
                    public juce::TextEditor::Listener,
                    public KButtonBase::Listener,
                    public MessageHandler,
                    public juce::SettableTooltipClient,
                    public BlinkingTimer,
                    public juce::AsyncUpdater
{
public:
    /** Brings a device that stayed not accessible to a second evaluation. */
    class FailedToConnectTimeout : public juce::Timer
    {
    public:
        explicit FailedToConnectTimeout(PGO2_Device& tile) : m_Tile(tile) {}
        void timerCallback() override;

    private:
        PGO2_Device& m_Tile;
    };

    PGO2_Device();
    ~PGO2_Device() override;

    /** The card hands the tile its device and flags for a row. */
    void Reset(NetworkModelDevice::Ptr device, PGO2_System* card, bool current, bool activeNetwork, bool tickShown,
               bool ticked, int backgroundColourId);

    int GetExpectedHeight(int width) override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    void OnMessage(MessageBaseClass* message) override;
    void handleAsyncUpdate() override;
    void OnChange(EditionCallbackSource* source) override;
    void buttonClicked(KButtonBase* button) override;
    void OnBlinkTimer(bool on) override;

    void __CompleteUpdate();
    void __UpdateDisplayFlags();
    /** Blinks exactly while the device reports a call or an alarm (a state above those leaves it as it is); a tile
        without a device does not blink. */
    void _FollowCallAlarmState();
    /** Sends the name in the editor to the device, or refuses it with an error box and shows the device's
        name again. One check per commit: re-entry (a box taking the focus) and the focus loss after a send
        change nothing. */
    void _ValidateNameChange();

    /** Whether the tile offers its context menu now (device, card, document under this instance's control;
        every tile for developers, otherwise only tiles of the current system). */
    bool IsContextMenuOffered() const;
    /** Empties the context menu and adds the entries that apply now. */
    void _FillContextMenu();
    /** Carries out a chosen entry; nothing when the tile is gone (null). */
    static void PGO2_DevicePopupMenuFinishedCallback(int result, PGO2_Device* tile);
    /** The callback of the menu, bound weakly to the tile. */
    static juce::ModalComponentManager::Callback* _MakeMenuCallback(PGO2_Device* tile);

    const NetworkModelDevice::Ptr& GetDevice() const noexcept { return m_Device; }
    PGO2_System* GetCard() const noexcept { return m_Card; }
    bool IsCurrent() const noexcept { return m_Current; }
    bool IsEditable() const noexcept { return m_Editable; }
    bool IsMenuEnabled() const noexcept { return m_MenuEnabled; }
    bool IsDraggable() const noexcept { return m_Draggable; }
    bool IsConnectPatchEnabled() const noexcept { return m_ConnectPatchEnabled; }
    bool IsBlinkOn() const noexcept { return m_BlinkPhase; }
    /** The width of the device picture's place: half the tile. */
    int GetPictureWidth() const noexcept { return getWidth() / 2; }
    const juce::String& GetShownName() const noexcept { return m_Name; }
    /** The document of the card, or null. */
    SystemFile* GetDocument() const;

    /** The card's document's check of the device (a SettingsVsConfiguration code). */
    virtual int _VerifyDevice(SystemFile& document);
    /** Whether the device can be reached from one of the host's adapters now. */
    virtual bool _IsDeviceAccessible();

    /** The faded copy of a device picture for a presence status. */
    static juce::Image FadeForPresence(const juce::Image& image, int presence);
    /** The picture id of a device type, in the current system or not; 0 for the generic picture, -1 none. */
    static int GetPictureId(int deviceType, bool current);
    /** The texts of the developer block, row by row, two columns. */
    juce::StringArray GetDeveloperTexts();
    /** The device state text of a status word's upper half. */
    static juce::String GetDeviceStateText(int state);
    /** Whether the developer block is drawn: working mode 3 or 4 with the advanced mode on. */
    static bool IsDeveloperBlockShown();
    /** Where the developer block is drawn: a band of its own at the bottom of the tile; empty when not shown. */
    juce::Rectangle<int> GetDeveloperBand() const;
    /** Working mode 3 or 4 with the user setting "advancedmode" on. */
    static bool IsAdvancedModeOn();

    // Children, exposed for the page's tests.
    KIcon m_StatusIcon;
    juce::Label m_NameLabel;
    juce::TextEditor m_NameEditor;
    juce::ImageComponent m_Picture;
    KDropdownList m_RoleList;
    KDropdownList m_FrontIOList;
    KDropdownList m_ConnectPatchList;
    KDropdownList m_BackIOList;
    juce::Label m_RoleCaption, m_FrontIOCaption, m_ConnectPatchCaption, m_BackIOCaption;
    PGO2_Device_KWLANMembers m_Members;
    SVGButton m_SelectionTick;
    ComponentEnhancer m_CursorEnhancer;
    FailedToConnectTimeout m_ConnectTimeout;
    std::unique_ptr<HelpHandler> m_Help;
    juce::Path m_UpperConnector, m_LowerConnector;
    juce::PopupMenu m_ContextMenu;

    static constexpr int Height = 70;
    static constexpr int TallHeight = 140;
    static constexpr int LeftColumn = 70;
    static constexpr int NameX = 70;
    static constexpr int NameY = 7;
    static constexpr int NameWidth = 220;
    static constexpr int NameHeight = 21;
    static constexpr int ListY = 35;
    static constexpr int ListWidth = 175;
    static constexpr int ListHeight = 25;
    static constexpr int ListGap = 35;
    static constexpr int DeveloperRows = 4;
    static constexpr int DeveloperRowHeight = 14;
    static constexpr int DeveloperBandMargin = 4;
    /** The height the developer block adds to the tile. */
    static constexpr int DeveloperBandHeight = DeveloperRows * DeveloperRowHeight + 2 * DeveloperBandMargin;
    static constexpr int ConnectTimeoutMs = 2000;
    static constexpr int MaxNameLength = 16;
    static constexpr int DragThreshold = 8;
    static const char* const NameCharacters;

    /** The context menu's entries, by the id the menu returns. */
    enum MenuItems
    {
        MI_Identify = 1,
        MI_RemoveFromSystem = 2,
        MI_UpdateFirmware = 3,
        MI_Restart = 4,
        MI_UploadConfiguration = 5,
        MI_ResetLocalChanges = 6,
        MI_RestartScenario = 7,
    };

    /** The rename's and the menu's box texts (translated when shown, except the duplicate message). */
    static const char* const ErrorTitle;
    static const char* const HyphenNameText;
    static const char* const EmptyNameText;
    static const char* const InvalidNameText;
    static const char* const WarningTitle;
    static const char* const NotAccessibleMenuText;
    static const char* const OkText;
    /** The duplicate message for a name, escaped for the box's markup. */
    static juce::String MakeDuplicateNameText(const juce::String& name);

    /** The warning texts (translated when shown). */
    static const char* const ConfigurationDiffersText;
    static const char* const NetworkConfigurationText;
    static const char* const NotAccessibleText;
    static const char* const NewFirmwareText;

    enum ImageIds
    {
        IMG_ConfigurationDiffers = 0x10,
        IMG_NetworkConfiguration = 0x1005,
        IMG_NewFirmware = 0x1006,
        IMG_WirelessApp = 0x3012,
    };

private:
    void _ApplyStatusWarning();
    int _GetPresence() const;
    void _RebuildConnectors();
    void _LayOutLists();
    /** The error of a new name, empty when it may be sent. */
    juce::String _FindNameError(const juce::String& text) const;
    /** Whether a device of the document's system announces another configuration than the document's. */
    static bool _SystemHasOtherConfiguration(const SystemFile& document);

    NetworkModelDevice::Ptr m_Device;
    PGO2_System* m_Card = nullptr;
    bool m_Current = false;
    bool m_ActiveNetwork = false;
    bool m_Editable = false;
    bool m_ConnectPatchEnabled = false;
    bool m_MenuEnabled = false;
    bool m_Draggable = false;
    bool m_DragStarted = false;
    bool m_ValidatingName = false;
    juce::String m_SentName; // the name last sent to the device, while the editor is not edited again
    bool m_PendingAccess = false;
    bool m_BlinkPhase = false;
    bool m_CompleteUpdateRequest = false;
    bool m_DisplayFlagRequest = false;
    int m_BackgroundColourId = 0;
    juce::String m_Name;
    juce::Image m_PictureImage;

    JUCE_DECLARE_NON_COPYABLE(PGO2_Device)
};

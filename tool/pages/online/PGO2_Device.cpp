/*
 * Shows one network device as a tile where the user can rename it, choose its settings, restart or
 * update it, or drag it to the current system. Reset binds the tile to a device and asks for a
 * complete update, while messages about that device ask for the lighter flags update. Both run
 * later in handleAsyncUpdate, so several requests end in one pass. Edits are sent to the device as
 * strings, and the lists are set again from the status it reports. Before the first Reset there is
 * no device, and the handlers test for that.
 */
#include "tool/pages/online/PGO2_Device.h"

#include "content/KVersion.h"
#include "document/KHelpers.h"
#include "foundation/QuestionAsker.h"
#include "foundation/TarvikSettings.h"
#include "foundation/WorkingModeMonitor.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelDeviceMessages.h"
#include "network/NetworkModelDeviceSettingsLookup.h"
#include "network/NetworkModelDeviceStateMachine.h"
#include "network/NetworkModelMessageTypes.h"
#include "network/NetworkModelMessages.h"
#include "scenarios/FirmwareUpdater.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "tool/pages/look/MyLookAndFeel.h"
#include "tool/pages/online/PGO2_DiscoveredOnlineSystems.h"
#include "tool/pages/online/PGO2_GeneralPurposeStrings.h"
#include "tool/pages/online/PGO2_PhysicalNetwork.h"
#include "tool/pages/online/PGO2_System.h"
#include "widgets/base/MenuFocus.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/look/KLookAndFeel.h"
#include "widgets/popups/PopupInfo.h"

namespace
{
/** Picture ids by device type: in the current system, otherwise. */
struct Picture
{
    int deviceType;
    int current;
    int other;
};
const Picture kPictures[] = {
    { 77, 0x300b, 0x300c }, { 84, 0x300b, 0x300c }, { 78, 0x3001, 0x3002 },
    { 79, 0x300e, 0x300f }, { 80, 0x3014, 0x3015 },
};

/** Alpha factors of the faded picture by presence status 2 to 5 (all greyed). */
const float kPresenceAlpha[] = { 1.0f, 0.5f, 0.3f, 0.0f };

struct StateText
{
    // Matched with the upper 16 bits of the remote app's status word, see GetDeveloperTexts.
    int state;
    const char* text;
};
const StateText kStateTexts[] = {
    { 0x0000, "-" },
    { 0x0001, "Not Configured" },
    { 0x0002, "Running" },
    { 0x0100, "Downloading Firmware" },
    { 0x0101, "Firmware Rejected" },
    { 0x0102, "Firmware Download Failed" },
    { 0x0103, "Flashing Firmware" },
    { 0x0104, "Firmware Flash Failed" },
    { 0x0105, "Firmware Flash Succeeded" },
    { 0x0200, "Downloading File" },
    { 0x0201, "File Download Failed" },
    { 0x0202, "File Download Succeeded" },
};

/** The context menu's entries in the order shown. */
struct MenuText
{
    int id;
    const char* text;
};
// _FillContextMenu translates these texts each time the menu opens and decides there which entries
// are left out or greyed.
const MenuText kMenuTexts[] = {
    { PGO2_Device::MI_Identify, "Identify Device" },
    { PGO2_Device::MI_UploadConfiguration, "Upload System Config File" },
    { PGO2_Device::MI_RemoveFromSystem, "Remove from System" },
    { PGO2_Device::MI_UpdateFirmware, "Update Firmware" },
    { PGO2_Device::MI_Restart, "Restart" },
    { PGO2_Device::MI_RestartScenario, "Restart (Scenario)" },
    { PGO2_Device::MI_ResetLocalChanges, "Reset local changes" },
};

const juce::Colour kConnectorColour(0xff8a9699);
const juce::Colour kDeveloperColour(0xffffa500);
const juce::Colour kBlinkColour(0xffffff00);

bool IsSpeakerStation(int type) noexcept
{
    return type == 77 || type == 79 || type == 84;
}

bool HasBackIOSettings(int type) noexcept
{
    // The speaker station types and 80. The same test decides whether the back list is filled and
    // whether it is shown, so the two cannot disagree.
    return type == 77 || type == 79 || type == 80 || type == 84;
}

bool UsesConnect(const SystemFile& document)
{
    // Either option is enough for the connect patch list to appear.
    return document.GetSpeakerStationOption(SystemFile::UseMorvekConnect)
           || document.GetSpeakerStationOption(SystemFile::UseMorvekConnect2);
}

/** One item per configuration item of a list, ids from 1, in the document's order. */
template <class T>
KDropdownListItemCollection::Ptr ItemsOf(const DataList<T>* list)
{
    // A null list gives an empty collection, not a null one.
    KDropdownListItemCollection::Ptr collection = new KDropdownListItemCollection();
    if (list == nullptr)
        return collection;
    for (int i = 0; i < list->GetCount(); ++i)
        collection->add(new KDropdownListItem(i + 1, DataListBaseItem::Ptr(list->GetItem(i))));
    return collection;
}

void SetCaption(juce::Label& caption, const char* text, KDropdownList& list)
{
    caption.setText(juce::translate(text), juce::dontSendNotification);
    caption.setColour(juce::Label::textColourId, caption.findColour(CPID_WidgetContent_Fg));
    caption.setInterceptsMouseClicks(false, false);
    caption.setBorderSize({ 0, 0, 1, 0 });
    if (auto* layout = KLayoutManager::GetDefault())
        caption.setFont(layout->m_FontRegular.withHeight(13.0f));
    // Attached above the list, the caption follows the list's position and visibility, so no other
    // code places, shows or hides it.
    caption.attachToComponent(&list, false);
}
} // namespace

// The hyphen belongs to the set, so the ban on it at either end of a name is a separate test in
// _FindNameError.
const char* const PGO2_Device::NameCharacters = "-ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const char* const PGO2_Device::ConfigurationDiffersText =
    "Online device configuration differs from the current system configuration in Tarvik";
const char* const PGO2_Device::NetworkConfigurationText =
    "The device network configuration is not matching current Tarvik's configuration.";
const char* const PGO2_Device::NotAccessibleText =
    "The device IP address is not accessible. Please verify the network interface configuration.";
// The two marks are replaced after translation, so a translated text has to keep %CUR% and %NEW%
// as they are.
const char* const PGO2_Device::NewFirmwareText =
    "A new firmware version is available.\nCurrent version: %CUR%\nNew version: %NEW%";
const char* const PGO2_Device::ErrorTitle = "Error";
const char* const PGO2_Device::HyphenNameText = "The name can't start or end with a '-' character !";
const char* const PGO2_Device::EmptyNameText = "The name can't be empty !";
const char* const PGO2_Device::InvalidNameText =
    "The name can only hold 1 to 16 characters, each a letter (A to Z), a digit or '-' !";
const char* const PGO2_Device::WarningTitle = "Warning";
const char* const PGO2_Device::NotAccessibleMenuText =
    "The device is not accessible, please verify network settings to make Unicast connection possible.";
const char* const PGO2_Device::OkText = "OK";

juce::String PGO2_Device::MakeDuplicateNameText(const juce::String& name)
{
    // The name is escaped because it becomes part of a popup's text.
    return "Another device named '" + PopupInfo::EscapeText(name) + "' already exists !";
}

//==============================================================================
void PGO2_Device::FailedToConnectTimeout::timerCallback()
{
    // A timer would go on firing, so it is stopped to make this a single retry. The flags pass
    // requested here leads back to _ApplyStatusWarning, which finds m_PendingAccess still set and
    // shows the error if access is still missing.
    stopTimer();
    m_Tile.m_DisplayFlagRequest = true;
    m_Tile.triggerAsyncUpdate();
}

//==============================================================================
PGO2_Device::PGO2_Device()
    : MessageHandler(
        { NetworkModelMessageTypes::CNMRemoteAppVersionInfoReply, NetworkModelMessageTypes::OnDeviceStatusChange,
          NetworkModelMessageTypes::OnTarvikStatusChange, NetworkModelMessageTypes::OnDeviceParameterChange,
          NetworkModelMessageTypes::OnDeviceCallAlarmFlagChange, GPMessages_OnFirmwareCacheUpdate::TypeId }),
      m_RoleList(this, nullptr, true, false, {}, CPID_WidgetOptionContent_Fg, 0),
      m_FrontIOList(this, nullptr, true, false, {}, CPID_WidgetOptionContent_Fg, 0),
      m_ConnectPatchList(this, nullptr, true, false, {}, CPID_WidgetOptionContent_Fg, 0),
      m_BackIOList(this, nullptr, true, false, {}, CPID_WidgetOptionContent_Fg, 0), m_Members(*this),
      m_SelectionTick(KLayoutManager::MT_None, ImageResources::IMG_CheckOff, ImageResources::IMG_CheckOn,
                      CPID_WidgetContent_Fg, CPID_SelectedWidgetContent_Fg, 0),
      m_CursorEnhancer(this), m_ConnectTimeout(*this)
{
    // An opaque component has to cover its whole area, which paint does by filling the background
    // before anything else.
    setOpaque(true);

    m_StatusIcon.setInterceptsMouseClicks(false, false);
    // Children start hidden. __CompleteUpdate, the flags pass and Reset show the ones that fit the
    // device.
    addChildComponent(m_StatusIcon);

    if (auto* layout = KLayoutManager::GetDefault())
    {
        m_NameLabel.setFont(layout->m_FontRegular);
        m_NameEditor.setFont(layout->m_FontRegular);
    }
    m_NameLabel.setColour(juce::Label::textColourId, findColour(CPID_WidgetContent_Fg));
    m_NameLabel.setBorderSize({ 0, 2, 0, 2 });
    // Presses on the label reach the tile, so the menu, the double click and the drag also work on
    // the name.
    m_NameLabel.setInterceptsMouseClicks(false, false);
    addChildComponent(m_NameLabel);
    m_NameEditor.setInputRestrictions(MaxNameLength, NameCharacters);
    m_NameEditor.addListener(this);
    addChildComponent(m_NameEditor);

    // A picture too large for its area is shrunk, but a small one is not enlarged.
    m_Picture.setImagePlacement(juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid
                                | juce::RectanglePlacement::onlyReduceInSize);
    m_Picture.setInterceptsMouseClicks(false, false);
    addChildComponent(m_Picture);

    struct ListCaption
    {
        KDropdownList* list;
        juce::Label* caption;
        const char* text;
    };
    for (const auto& each : { ListCaption { &m_RoleList, &m_RoleCaption, "Role" },
                              ListCaption { &m_FrontIOList, &m_FrontIOCaption, "Front I/O Setting" },
                              ListCaption { &m_ConnectPatchList, &m_ConnectPatchCaption, "Connect Patch" },
                              ListCaption { &m_BackIOList, &m_BackIOCaption, "Back I/O Setting" } })
    {
        addChildComponent(*each.list);
        SetCaption(*each.caption, each.text, *each.list);
    }

    addChildComponent(m_Members);
    m_SelectionTick.addListener(this);
    addChildComponent(m_SelectionTick);
    m_CursorEnhancer.m_CursorKind = ComponentEnhancer::CK_Default;
}

PGO2_Device::~PGO2_Device()
{
    // Everything that could still call into the tile is stopped first: the queued update, the
    // retry timer and the listeners.
    m_BlinkEnabled = false;
    cancelPendingUpdate();
    m_ConnectTimeout.stopTimer();
    m_NameEditor.removeListener(this);
    m_SelectionTick.removeListener(this);
    // Undoes the attachment of SetCaption while both the captions and their lists still exist.
    for (auto* caption : { &m_RoleCaption, &m_FrontIOCaption, &m_ConnectPatchCaption, &m_BackIOCaption })
        caption->attachToComponent(nullptr, false);
    m_Device = nullptr;
}

void PGO2_Device::Reset(NetworkModelDevice::Ptr device, PGO2_System* card, bool current, bool activeNetwork,
                        bool tickShown, bool ticked, int backgroundColourId)
{
    // The sent name belongs to one device. It survives a refresh of the same device, so
    // _ValidateNameChange does not send it twice, and it must be compared before m_Device is
    // overwritten below.
    if (device != m_Device)
        m_SentName.clear();
    m_Device = std::move(device);
    m_Card = card;
    m_Current = current;
    m_ActiveNetwork = activeNetwork;
    m_BackgroundColourId = backgroundColourId;
    m_DragStarted = false;
    m_SelectionTick.setVisible(tickShown);
    m_SelectionTick.setToggleState(ticked);

    // The parts that depend on the device disappear at once; the asynchronous complete update
    // shows them again with the new content.
    for (juce::Component* child :
         std::initializer_list<juce::Component*> { &m_NameLabel, &m_NameEditor, &m_Picture, &m_RoleList, &m_FrontIOList,
                                                   &m_ConnectPatchList, &m_BackIOList, &m_Members })
        child->setVisible(false);
    m_CursorEnhancer.m_CursorKind = ComponentEnhancer::CK_Default;
    m_Help.reset();
    // The access check starts over. A first miss noted for the earlier device must not bring up
    // the error at once for this one.
    m_PendingAccess = false;
    m_ConnectTimeout.stopTimer();
    // A tile made or reused while its device calls blinks at once, not only from the device's next report.
    _FollowCallAlarmState();
    m_CompleteUpdateRequest = true;
    triggerAsyncUpdate();
}

void PGO2_Device::_FollowCallAlarmState()
{
    if (m_Device == nullptr)
    {
        m_BlinkEnabled = false;
        return;
    }
    // Loaded once, so the comparisons below work on one value even if it changes meanwhile. A
    // value other than the three tested leaves the blinking as it was.
    const int state = m_Device->m_CallAlarmFlags.load();
    if (state == NetworkModelDevice::DeviceCallAlarm_None)
        m_BlinkEnabled = false;
    else if (state == NetworkModelDevice::DeviceCallAlarm_Call || state == NetworkModelDevice::DeviceCallAlarm_Alarm)
        m_BlinkEnabled = true;
}

SystemFile* PGO2_Device::GetDocument() const
{
    // Null without a card and also when the card has no document, so callers test the result.
    return m_Card != nullptr ? m_Card->GetDocument().get() : nullptr;
}

//==============================================================================
int PGO2_Device::GetPictureId(int deviceType, bool current)
{
    // __CompleteUpdate reads the result in three ways: a positive number is a picture id, 0 asks
    // for the generic picture and -1 means no picture. Type 77 in the current system gives 0x300b,
    // the unlisted type 255 gives 0, and type 0 gives -1.
    for (const auto& picture : kPictures)
        if (picture.deviceType == deviceType)
            return current ? picture.current : picture.other;
    return deviceType == 0 ? -1 : 0;
}

juce::Image PGO2_Device::FadeForPresence(const juce::Image& image, int presence)
{
    // Presence 2 to 5 is faded and other values return the image itself. The table index is
    // presence - 2, so 3 gives alpha 0.5 and 5 gives 0, an invisible picture.
    if (! image.isValid() || presence < 2 || presence > 5)
        return image;
    // Images share their pixels when assigned, so the fading works on a copy. Done in place, it
    // would also grey m_PictureImage and other holders of the same picture.
    juce::Image faded = image.createCopy().convertedToFormat(juce::Image::ARGB);
    faded.desaturate();
    const float alpha = kPresenceAlpha[presence - 2];
    if (alpha < 1.0f)
        faded.multiplyAllAlphas(alpha);
    return faded;
}

juce::String PGO2_Device::GetDeviceStateText(int state)
{
    for (const auto& each : kStateTexts)
        if (each.state == state)
            return each.text;
    // A state that is not in the table gives an empty text.
    return {};
}

bool PGO2_Device::IsDeveloperBlockShown()
{
    return IsAdvancedModeOn();
}

bool PGO2_Device::IsAdvancedModeOn()
{
    const auto* monitor = WorkingModeMonitor::m_pInstance;
    // A missing monitor counts as hard production, so the advanced mode is off. It needs both a
    // development or app coding mode and the user's own setting; missing settings also mean off.
    const auto mode = monitor != nullptr ? monitor->GetWorkingMode() : WM_HardProduction;
    if (mode != WM_Development && mode != WM_AppCoding)
        return false;
    auto* settings = TarvikSettings::m_pInstance != nullptr ? TarvikSettings::m_pInstance->getUserSettings() : nullptr;
    return settings != nullptr && settings->getBoolValue(TarvikSettings::Keys::AdvancedMode, false);
}

int PGO2_Device::_GetPresence() const
{
    const auto& app = m_Device != nullptr ? m_Device->GetRemoteApp() : nullptr;
    // A device without a remote app is treated as dead, which keeps the tile from being editable.
    if (app == nullptr)
        return CNM::PS_Dead;
    CNM::ScopedLock l(app->m_Lock);
    return app->m_PresenceStatus;
}

int PGO2_Device::_VerifyDevice(SystemFile& document)
{
    // The lookup presents the device's settings to the document's check. The result is one of the
    // SVC codes that _ApplyStatusWarning turns into an icon.
    NetworkModelDeviceSettingsLookup lookup(*m_Device);
    return document.VerifySettingsVsConfiguration(&lookup);
}

bool PGO2_Device::_IsDeviceAccessible()
{
    auto* model = NetworkModel::m_pInstance;
    // Without a network model the device counts as not accessible, and the tile then offers no
    // editing.
    return m_Device != nullptr && model != nullptr && model->GetPhysicalNetworks().IsDeviceAccessible(*m_Device);
}

//==============================================================================
void PGO2_Device::OnMessage(MessageBaseClass* message)
{
    if (m_Device == nullptr)
        return;

    // The type id decides which cast is valid. A message type added to the constructor's list
    // therefore needs its own case here, or it ends in the default branch and is dropped.
    NetworkModelDevice* concerned = nullptr;
    switch (message->GetTypeId())
    {
        case NetworkModelMessageTypes::CNMRemoteAppVersionInfoReply:
            concerned = static_cast<CNMRemoteAppVersionInfoReply*>(message)->m_pDevice.get();
            break;
        case NetworkModelMessageTypes::OnDeviceStatusChange:
            concerned = static_cast<NetworkModelMessages_OnDeviceStatusChange*>(message)->m_pDevice.get();
            break;
        case NetworkModelMessageTypes::OnTarvikStatusChange:
            concerned = static_cast<NetworkModelMessages_OnTarvikStatusChange*>(message)->m_pDevice.get();
            break;
        case NetworkModelMessageTypes::OnDeviceParameterChange:
            // Type 79 also has the members panel, whose selection is brought up to date at once,
            // while the rest of the tile waits for the flags pass.
            concerned = static_cast<NetworkModelMessages_OnDeviceParameterChange*>(message)->m_pDevice.get();
            if (concerned == m_Device.get() && m_Device->m_DeviceType == 79)
                m_Members.UpdateCurrentSelection();
            break;
        case NetworkModelMessageTypes::OnDeviceCallAlarmFlagChange:
            concerned = static_cast<NetworkModelMessages_OnDeviceCallAlarmFlagChange*>(message)->m_pDevice.get();
            if (concerned == m_Device.get())
            {
                // Blinking follows the message directly and does not wait for the asynchronous
                // pass.
                _FollowCallAlarmState();
                repaint();
            }
            break;
        // This message names no device, so the tile takes it as its own: a newly cached version
        // can bring up the firmware icon.
        case GPMessages_OnFirmwareCacheUpdate::TypeId: concerned = m_Device.get(); break;
        default: return;
    }
    if (concerned != m_Device.get())
        return;
    m_DisplayFlagRequest = true;
    triggerAsyncUpdate();
}

void PGO2_Device::handleAsyncUpdate()
{
    // The complete update runs first because it fills the lists in which the flags pass then
    // selects. It raises m_DisplayFlagRequest itself, so both passes run in one call. Each request
    // is cleared before its work starts, so one raised during the work is not lost.
    if (m_CompleteUpdateRequest)
    {
        m_CompleteUpdateRequest = false;
        __CompleteUpdate();
    }
    if (m_DisplayFlagRequest)
    {
        m_DisplayFlagRequest = false;
        __UpdateDisplayFlags();
    }
}

//==============================================================================
void PGO2_Device::__CompleteUpdate()
{
    auto* document = GetDocument();
    if (m_Device != nullptr)
    {
        const int type = m_Device->m_DeviceType;

        // 1. Help.
        int helpId = 7013;
        if (m_Current)
            helpId = type == 79 ? 7012 : 7008;
        else if (m_ActiveNetwork)
            helpId = 7009;
        m_Help = std::make_unique<HelpHandler>(this, helpId);

        // 2. Picture.
        juce::Image image;
        const int pictureId = GetPictureId(type, m_Current);
        if (pictureId == 0)
            image = MyLookAndFeel::GetGenericDevicePicture();
        else if (pictureId > 0)
            if (auto* lookAndFeel = dynamic_cast<KLookAndFeel*>(&getLookAndFeel()))
                image = lookAndFeel->GetImageResources().GetPng(pictureId);
        // Kept unfaded, so the fading in step 8 starts from the full picture.
        m_PictureImage = image;
        m_Picture.setVisible(true);

        // 3. Name.
        m_Name = m_Device->GetInstanceName();
        // Exactly one of the two shows the name: the editor for the current system's devices, the
        // label for the others.
        m_NameEditor.setVisible(m_Current);
        m_NameLabel.setVisible(! m_Current);
        if (m_Current)
        {
            if (auto* layout = KLayoutManager::GetDefault())
                m_NameEditor.applyFontToAllText(layout->m_FontRegular);
            // Set without a change message. Otherwise textEditorTextChanged would clear m_SentName
            // on a mere refresh.
            m_NameEditor.setText(m_Name, false);
        }
        else
            m_NameLabel.setText(m_Name, juce::dontSendNotification);

        // 4. Lists.
        if (m_Current && document != nullptr)
        {
            // The choices come from the current document, so a tile outside the current system, or
            // without a document, is handed null instead.
            m_RoleList.Update(document->GetDLRoles(type));
            m_FrontIOList.Update(document->GetDLIOSettingsFront(type));
            // A type without this setting gets an empty collection, which replaces the choices of
            // a device shown in this tile before.
            m_ConnectPatchList.Update(type == 77 || type == 84 ? ItemsOf(&document->m_InterconnectPatches)
                                                               : new KDropdownListItemCollection());
            m_BackIOList.Update(HasBackIOSettings(type) ? ItemsOf(document->GetIOSettingsBackList(type))
                                                        : new KDropdownListItemCollection());
        }
        else
        {
            for (auto* list : { &m_RoleList, &m_FrontIOList, &m_ConnectPatchList, &m_BackIOList })
                list->Update(nullptr);
        }
        m_RoleList.setVisible(true);
        m_FrontIOList.setVisible(true);

        // 5. Visibility of the two lower lists.
        m_ConnectPatchList.setVisible(m_Current && (type == 77 || type == 84) && document != nullptr
                                      && UsesConnect(*document));
        m_BackIOList.setVisible(m_Current && HasBackIOSettings(type));

        // 6. Members panel.
        bool members = type == 79;
        if (members && document != nullptr)
            members = m_Current && document->GetSpeakerStationOption(SystemFile::UseWirelessApp);
        m_Members.setVisible(members);
        m_Members.SetDevice(m_Device);

        // 7. Cursor.
        int cursor = ComponentEnhancer::CK_DraggingHand;
        if (m_Current && document != nullptr)
        {
            // A type not listed below leaves this false and so keeps the dragging hand, as does a
            // kind of device that the document does not use.
            bool inUse = false;
            if (IsSpeakerStation(type))
                inUse = document->m_UsingSpeakerStations;
            else if (type == 78)
                inUse = document->m_UsingBeltpacks;
            else if (type == 80)
                inUse = document->m_UsingWallmounts;
            else if (type == 255)
                inUse =
                    document->m_UsingSpeakerStations && document->GetSpeakerStationOption(SystemFile::UseWirelessApp);
            cursor = inUse ? ComponentEnhancer::CK_Default : ComponentEnhancer::CK_DraggingHand;
        }
        m_CursorEnhancer.m_CursorKind = cursor;

        // 8. Presence.
        if (m_Picture.isVisible())
        {
            const auto faded = FadeForPresence(m_PictureImage, _GetPresence());
            // Images compare by their shared pixels, and FadeForPresence returns the same image
            // when nothing is faded. An unchanged picture is therefore not set again.
            if (m_Picture.getImage() != faded)
                m_Picture.setImage(faded);
        }

        // 9. Display flags next.
        m_DisplayFlagRequest = true;
        triggerAsyncUpdate();
        if (m_Members.GetDevice() != nullptr)
            m_Members._UpdateDropdownListEnablement();

        // Called directly, since the visibility set above decides where the members panel goes,
        // and a tile whose size stays the same would get no layout call.
        resized();
    }

    // 10. The tile's height may have changed.
    if (auto* list = findParentComponentOfClass<PGO2_DiscoveredOnlineSystems>())
        list->TrigRecalcLayout();
}

void PGO2_Device::__UpdateDisplayFlags()
{
    // The four flags start off, so the early return for a missing device leaves none of them set
    // from an earlier pass.
    m_Editable = false;
    m_ConnectPatchEnabled = false;
    m_MenuEnabled = false;
    m_Draggable = false;
    if (m_Device == nullptr)
    {
        repaint();
        return;
    }

    auto* document = GetDocument();
    const int type = m_Device->m_DeviceType;
    auto& status = m_Device->m_CurrentStatus;

    const int presence = _GetPresence();
    // Editing needs all of these at once: the current system, an accessible address, a device that
    // is present or present again, and an idle status. In other systems m_Editable stays false.
    if (m_Current)
        m_Editable = _IsDeviceAccessible() && (presence == CNM::PS_Present || presence == CNM::PS_PresenceRestored)
                     && m_Device->GetTarvikStatus() == NetworkModelDevice::KS_Idle;
    // Speaker stations also need a document that uses them, and the connect patch needs one of the
    // connect options on top of that. A tile of another type leaves m_ConnectPatchEnabled false.
    if (IsSpeakerStation(type) && m_Card != nullptr && document != nullptr)
    {
        m_Editable = m_Editable && document->m_UsingSpeakerStations;
        if (m_Editable)
            m_ConnectPatchEnabled = UsesConnect(*document);
    }
    // Dragging is for devices outside the current system. mouseDrag adds conditions of its own,
    // such as the first network section.
    m_Draggable = ! m_Current;
    m_MenuEnabled = m_Editable;

    m_NameEditor.setEnabled(m_Editable);
    m_RoleList.setEnabled(m_Editable);
    m_FrontIOList.setEnabled(m_Editable);
    m_BackIOList.setEnabled(m_Editable);
    m_ConnectPatchList.setEnabled(m_ConnectPatchEnabled);

    if (m_Editable)
    {
        const juce::Range<int> anyId;
        // The lists are set from the device's status, not from the user's last choice. A choice
        // therefore has to come back in the device's report to survive this pass.
        m_RoleList.combo.SetInternalName(status.GetRoleInfo(), anyId);
        m_FrontIOList.combo.SetInternalName(status.GetFrontIOSettingsInfo(), anyId);
        if (m_BackIOList.isVisible())
            m_BackIOList.combo.SetInternalName(status.GetBackIOSettingsInfo(), anyId);
        // While the device has not reported a setting there is no name to select, so the empty
        // selection is accepted until then.
        m_RoleList.SetEmptySelectionAccepted(! status.IsReported(status.m_RoleInfo));
        m_FrontIOList.SetEmptySelectionAccepted(! status.IsReported(status.m_FrontIOSettingsInfo));
    }
    else
    {
        // A locked tile may show nothing selected; a device of another system has no choices to
        // select from.
        m_RoleList.SetEmptySelectionAccepted(true);
        m_FrontIOList.SetEmptySelectionAccepted(true);
    }
    if (m_ConnectPatchEnabled)
        m_ConnectPatchList.combo.SetInternalName(status.GetInterconnectPatchInfo(), {});

    _ApplyStatusWarning();
}

// Compares the document with the device and turns the finding into icon, colour and tooltip; an
// imageId of 0 means no icon. Missing access is reported for any tile with a card and a document,
// the other findings just for devices of the current system.
void PGO2_Device::_ApplyStatusWarning()
{
    // This call makes a fresh check, so a retry still waiting is no longer needed. The first miss
    // below starts it again.
    m_ConnectTimeout.stopTimer();
    int imageId = 0, colourId = 0;
    juce::String text;
    auto* document = GetDocument();
    if (m_Card != nullptr && document != nullptr)
    {
        const int result = _VerifyDevice(*document);
        switch (result)
        {
            case SystemFile::SVC_NoFinding: m_PendingAccess = false; break;
            case SystemFile::SVC_NotAccessible:
                // It takes two misses to show the error. The first sets m_PendingAccess and starts
                // the timer; the second, found by the timer's pass or by one that a message caused
                // earlier, shows it. m_PendingAccess is then false again, so a further miss waits
                // anew while the error stays visible.
                if (m_PendingAccess)
                {
                    m_PendingAccess = false;
                    imageId = ImageResources::IMG_Error;
                    colourId = CPID_Error;
                    text = NotAccessibleText;
                }
                else
                {
                    // A transient loss of access must not flash the icon: look again later.
                    m_PendingAccess = true;
                    m_ConnectTimeout.startTimer(ConnectTimeoutMs);
                }
                break;
            default:
                if (! m_Current)
                    break;
                m_PendingAccess = false;
                if (result == SystemFile::SVC_NoDevice || result == SystemFile::SVC_OtherConfiguration)
                {
                    imageId = IMG_ConfigurationDiffers;
                    colourId = CPID_Warning;
                    text = ConfigurationDiffersText;
                }
                else if (result == SystemFile::SVC_NewerFirmwareCached)
                {
                    // The lower 32 bits hold the software version and the upper 32 the hardware
                    // version. A software version of 0 brings up no icon, as there would be no
                    // current version to name.
                    const auto software = (juce::uint32)(m_Device->m_CurrentStatus.GetVersionInfo() & 0xffffffffu);
                    if (software != 0)
                    {
                        auto* model = NetworkModel::m_pInstance;
                        auto* handler = model != nullptr ? model->GetHandler() : nullptr;
                        // Without a model or a handler the new version is left empty in the text.
                        const juce::String newest =
                            handler != nullptr ? KVersion(handler->GetLastFirmwareVersion(m_Device->m_DeviceType)).text
                                               : juce::String();
                        imageId = IMG_NewFirmware;
                        colourId = CPID_Update;
                        text = juce::translate(NewFirmwareText)
                                   .replace("%CUR%", KVersion(software).text)
                                   .replace("%NEW%", newest);
                    }
                }
                else
                {
                    // Each code without a branch of its own ends here, so a new SVC code would
                    // show as a network configuration mismatch until it gets one.
                    imageId = IMG_NetworkConfiguration;
                    colourId = CPID_Warning;
                    text = NetworkConfigurationText;
                }
                break;
        }
    }

    // Skipped while a first miss waits for its retry, so the earlier icon and tooltip stay as they
    // are.
    if (! m_PendingAccess)
    {
        if (imageId != 0)
        {
            m_StatusIcon.SetImageID(imageId, colourId);
            m_StatusIcon.setVisible(true);
            m_StatusIcon.repaint();
        }
        else
            m_StatusIcon.setVisible(false);
        // The firmware text was translated before the versions were put in. Looking it up again
        // with the numbers inside would find no translation.
        setTooltip(imageId == IMG_NewFirmware ? text : juce::translate(text));
    }
    repaint();
}

//==============================================================================
void PGO2_Device::OnChange(EditionCallbackSource* source)
{
    if (m_Device == nullptr)
        return;
    struct Send
    {
        KDropdownList* list;
        int id;
        // Marks the lists where an empty choice is a value of its own. Clearing the connect patch
        // or the back setting is sent as an empty string, while an empty role or front setting is
        // not sent.
        bool sendEmpty;
    };
    for (const auto& send : { Send { &m_RoleList, GPSID_RLN_CurrentRole, false },
                              Send { &m_FrontIOList, GPSID_RLN_CurrentIOSetting, false },
                              Send { &m_ConnectPatchList, GPSID_RLN_InterconnectPatch, true },
                              Send { &m_BackIOList, GPSID_RLN_CurrentAlternateIOSetting0, true } })
    {
        if (source != send.list)
            continue;
        const auto name = ChosenInternalName(*send.list);
        // The tile stores nothing here; the list follows the device's next report through
        // __UpdateDisplayFlags.
        if (name.isNotEmpty() || send.sendEmpty)
            m_Device->SendGeneralPurposeString(send.id, name, false);
        return;
    }
}

void PGO2_Device::buttonClicked(KButtonBase* button)
{
    // The card keeps the selection, by device. The tile gets its tick back through Reset's ticked
    // argument.
    if (button == &m_SelectionTick && m_Device != nullptr && m_Card != nullptr)
        m_Card->toggleSelection(m_Device.get());
}

void PGO2_Device::OnBlinkTimer(bool on)
{
    // Just the phase is stored; paintOverChildren decides from the device's call and alarm state
    // what to draw in it.
    m_BlinkPhase = on;
    repaint();
}

//==============================================================================
int PGO2_Device::GetExpectedHeight(int width)
{
    // The height follows the visibility flags, so it is settled once __CompleteUpdate has run.
    // Right after Reset the lists and the members panel are still hidden and the result is the low
    // height.
    int height = m_ConnectPatchList.isVisible() || m_BackIOList.isVisible() ? TallHeight : Height;
    if (m_Members.isVisible())
        height += m_Members.GetExpectedHeight(width);
    if (IsDeveloperBlockShown())
        height += DeveloperBandHeight;
    return height;
}

void PGO2_Device::resized()
{
    if (m_Device == nullptr)
        return;
    const int w = getWidth();
    const int h = getHeight();

    m_StatusIcon.setBounds((LeftColumn - NameHeight) / 2, NameY, NameHeight, NameHeight);
    m_NameLabel.setBounds(NameX, NameY, NameWidth, NameHeight);
    m_NameEditor.setBounds(m_NameLabel.getBounds());
    m_Picture.setBounds(LeftColumn, h < 71 ? 26 : 28, w / 2, 44);
    m_RoleList.setBounds(w / 2, ListY, ListWidth, ListHeight);
    m_FrontIOList.setBounds(m_RoleList.getRight() + ListGap, ListY, ListWidth, ListHeight);
    // The gap leaves room for the captions attached above the lower lists.
    const int lowerY = m_RoleList.getBottom() + 32;
    m_ConnectPatchList.setBounds(m_RoleList.getX(), lowerY, ListWidth, ListHeight);
    m_BackIOList.setBounds(m_FrontIOList.getX(), lowerY, ListWidth, ListHeight);
    m_SelectionTick.setBounds(21, 35, 28, 28);
    // The panel shows for type 79 alone, which can have the back list but not the connect patch
    // list, so testing the back list is enough to find the lowest one.
    const int membersY = (m_BackIOList.isVisible() ? m_BackIOList.getBottom() : m_RoleList.getBottom()) + 7;
    // The developer band belongs to the bottom of the tile, so the panel ends above it. The jmax
    // below keeps the height from turning negative in a tile that is still too low.
    const int membersBottom = h - (IsDeveloperBlockShown() ? DeveloperBandHeight : 0);
    m_Members.setBounds(0, membersY, w, juce::jmax(0, membersBottom - membersY));

    // For a device of the current system on the active network the cursor zone shrinks to the
    // picture; otherwise it is the whole tile.
    const auto zone = m_Current && m_ActiveNetwork ? m_Picture.getBounds() : getLocalBounds();
    m_CursorEnhancer.m_ZoneX = zone.getX();
    m_CursorEnhancer.m_ZoneY = zone.getY();
    m_CursorEnhancer.m_ZoneWidth = zone.getWidth();
    m_CursorEnhancer.m_ZoneHeight = zone.getHeight();

    // The connector paths hold positions taken from the picture and the tile's height, so they are
    // built again with each layout. paint uses them for type 78 alone.
    if (m_Device->m_DeviceType == 78)
        _RebuildConnectors();
}

void PGO2_Device::_RebuildConnectors()
{
    const float px = (float) m_Picture.getX();
    // The vertical line runs 12 pixels left of the picture. The bend of radius 6 takes the first
    // half of that distance and the horizontal piece the second.
    const float x0 = px - 12.0f;
    constexpr float radius = 6.0f;
    constexpr float step = 0.05f;
    const float halfPi = juce::MathConstants<float>::halfPi;

    // Lower: down to the tile's bottom (below the developer block when it shows), a bend to the right, and a
    // dot at the picture.
    m_LowerConnector.clear();
    m_LowerConnector.startNewSubPath(x0, (float) juce::jmax(Height, getHeight()));
    m_LowerConnector.lineTo(x0, 62.5f);
    // A quarter circle in 31 steps of 0.05, from (x0, 62.5) towards (x0 + 6, 56.5). The loop stops
    // just short of the right angle, so the lineTo after it closes the gap.
    for (float a = step; a < halfPi; a += step)
        m_LowerConnector.lineTo(x0 + radius - radius * std::cos(a), 62.5f - radius * std::sin(a));
    m_LowerConnector.lineTo(x0 + radius, 56.5f);
    m_LowerConnector.lineTo(px, 56.5f);
    m_LowerConnector.addEllipse(px - 4.0f, 54.5f, 4.0f, 4.0f);

    // Upper: from the tile's top, a bend to the right, and an arrow at the picture.
    m_UpperConnector.clear();
    m_UpperConnector.addArrow({ x0 + radius, 48.5f, px, 48.5f }, 1.0f, 4.0f, 4.0f);
    // addArrow ends with a closed outline, so the line needs a sub-path of its own. It runs from
    // the arrow's tail back to the tile's top.
    m_UpperConnector.startNewSubPath(x0 + radius, 48.5f);
    // The mirrored bend: from (x0 + 6, 48.5) up to (x0, 42.5), again completed by the lineTo after
    // the loop.
    for (float a = step; a < halfPi; a += step)
        m_UpperConnector.lineTo(x0 + radius - radius * std::sin(a), 48.5f - radius + radius * std::cos(a));
    m_UpperConnector.lineTo(x0, 48.5f - radius);
    m_UpperConnector.lineTo(x0, 0.0f);
}

//==============================================================================
void PGO2_Device::paint(juce::Graphics& g)
{
    // Filled before the test for a device, because an opaque tile has to paint its area even when
    // it has nothing to show.
    g.fillAll(findColour(m_BackgroundColourId));
    if (m_Device == nullptr)
        return;

    if (m_Device->m_DeviceType == 78 && m_Current && m_ActiveNetwork)
    {
        int link = 0;
        {
            // The value is copied under the status lock and the lock is released before the
            // drawing starts.
            const juce::ScopedLock sl(m_Device->m_CurrentStatus.m_Lock);
            link = m_Device->m_CurrentStatus.DaisyChainNodeType;
        }
        const juce::PathStrokeType stroke(2.0f);
        const auto lowerBox = m_LowerConnector.getBounds();
        const auto upperBox = m_UpperConnector.getBounds();
        // Kind 1 draws a solid line, kind 2 one that fades out away from the picture, and another
        // kind draws nothing.
        auto drawConnector = [&](const juce::Path& path, int kind, bool lower) {
            if (kind == 1)
                g.setColour(kConnectorColour);
            else if (kind == 2)
            {
                const auto box = path.getBounds();
                if (lower)
                    g.setGradientFill(juce::ColourGradient::vertical(kConnectorColour, box.getY(),
                                                                     juce::Colours::transparentBlack, box.getBottom()));
                else
                {
                    juce::ColourGradient gradient = juce::ColourGradient::vertical(
                        juce::Colours::transparentBlack, box.getY(), kConnectorColour, box.getBottom());
                    // Guards the division: a path that _RebuildConnectors has not filled yet has a
                    // height of 0.
                    if (upperBox.getHeight() > 0.0f)
                        gradient.addColour(1.0 - lowerBox.getHeight() / upperBox.getHeight(),
                                           juce::Colours::transparentBlack);
                    g.setGradientFill(gradient);
                }
            }
            else
                return;
            g.strokePath(path, stroke);
        };
        // The low four bits describe the lower link and the next four the upper one. A value of
        // 0x21 gives a solid lower connector (1) and a fading upper one (2).
        drawConnector(m_LowerConnector, link & 0x0f, true);
        drawConnector(m_UpperConnector, (link >> 4) & 0x0f, false);
    }

    if (IsDeveloperBlockShown())
    {
        const auto texts = GetDeveloperTexts();
        const juce::Font font(12.0f);
        // The block has a band of its own under everything else of the tile, so it covers neither the picture
        // nor the lists: columns as wide as their texts when they fit, otherwise the room shared in that
        // proportion with the texts squeezed.
        const auto band = GetDeveloperBand();
        const int room = juce::jmax(16, band.getWidth());
        int widths[2] = { 8, 8 };
        // The texts lie row by row, two to a row, so row 1 uses entries 2 and 3. The 8 pixels
        // added to each width are the gap after the text and are taken off again when it is drawn.
        for (int row = 0; row < DeveloperRows; ++row)
            for (int column = 0; column < 2; ++column)
                widths[column] = juce::jmax(widths[column], font.getStringWidth(texts[row * 2 + column]) + 8);
        if (widths[0] + widths[1] > room)
        {
            // Widths of 300 and 200 in a room of 400 become 400 * 300 / 500 = 240 and 160. The
            // second column takes the remainder, so rounding loses no pixel.
            const int first = room * widths[0] / (widths[0] + widths[1]);
            widths[1] = room - first;
            widths[0] = first;
        }
        // The clip region set next is undone at the end of this scope.
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(band);
        g.setColour(kDeveloperColour);
        g.setFont(font);
        for (int row = 0; row < DeveloperRows; ++row)
            for (int column = 0; column < 2; ++column)
                g.drawFittedText(texts[row * 2 + column], band.getX() + (column == 0 ? 0 : widths[0]),
                                 band.getY() + row * DeveloperRowHeight, juce::jmax(1, widths[column] - 8),
                                 DeveloperRowHeight, juce::Justification::centredLeft, 1, 0.6f);
    }
}

juce::Rectangle<int> PGO2_Device::GetDeveloperBand() const
{
    if (! IsDeveloperBlockShown())
        return {};
    // Measured up from the tile's bottom, where GetExpectedHeight added DeveloperBandHeight. The
    // two must use the same constant, or the band would run into the lists.
    const int top = getHeight() - DeveloperBandHeight + DeveloperBandMargin;
    return { LeftColumn, top, juce::jmax(0, getWidth() - LeftColumn - DeveloperBandMargin),
             DeveloperRows * DeveloperRowHeight };
}

juce::StringArray PGO2_Device::GetDeveloperTexts()
{
    juce::StringArray texts;
    if (m_Device == nullptr)
        return texts;
    auto& status = m_Device->m_CurrentStatus;
    const auto& app = m_Device->GetRemoteApp();
    juce::uint32 hash = 0, statusWord = 0;
    // Without a remote app these defaults are shown: key and status 0, and a session without a
    // failure note.
    bool sessionOK = true;
    if (app != nullptr)
    {
        hash = app->GetIdentity().SystemSubID;
        CNM::ScopedLock l(app->m_Lock);
        statusWord = app->m_StatusWord;
    }
    if (app != nullptr)
        sessionOK = app->m_AsyncSendOK.load();
    const auto version = status.GetVersionInfo();
    bool dhcp = false;
    KIP mask(KIP::nullIP);
    {
        // Taken after the app's lock has been released, so this method does not hold both locks
        // together.
        const juce::ScopedLock sl(status.m_Lock);
        dhcp = status.m_NetworkSettings.m_DHCP;
        mask = status.m_NetworkSettings.m_SubnetMask;
    }

    texts.add("SysKey:" + juce::String::toHexString((juce::int64) hash));
    // The upper half of the status word is the state and the lower half is shown in hexadecimal:
    // 0x00020005 gives "App: Running(5)". The order of the add calls fixes each text's place in
    // the band.
    texts.add("App: " + GetDeviceStateText((int) (statusWord >> 16)) + "("
              + juce::String::toHexString((int) (statusWord & 0xffff)) + ")");
    texts.add("Versions: HW " + KHelpers::FormatVersion((juce::uint32)(version >> 32)) + " SW "
              + KHelpers::FormatVersion((juce::uint32)(version & 0xffffffffu)));
    texts.add("Proxy: " + juce::String(NetworkModelDeviceStateMachine::GetStatusName(m_Device->GetTarvikStatus())));
    texts.add("IP: " + m_Device->GetRemoteServerIP().ToString() + " MAC: " + m_Device->GetMACAddress());
    texts.add("Session: " + juce::String(sessionOK ? "" : "Async Failed"));
    texts.add("DHCP: " + juce::String(dhcp ? "ON" : "OFF") + " SNMask: " + mask.ToString());
    texts.add("Uptime: " + juce::String(status.GetUpTime()));
    return texts;
}

void PGO2_Device::paintOverChildren(juce::Graphics& g)
{
    if (! m_BlinkPhase || m_Device == nullptr)
        return;
    // A call draws a frame two pixels wide, one pixel inside the edge. An alarm fills the whole
    // tile over its children with the colour set below; another state draws nothing.
    const int state = m_Device->m_CallAlarmFlags.load();
    g.setColour(kBlinkColour);
    if (state == NetworkModelDevice::DeviceCallAlarm_Call)
        g.drawRect(1, 1, juce::jmax(0, getWidth() - 2), juce::jmax(0, getHeight() - 2), 2);
    else if (state == NetworkModelDevice::DeviceCallAlarm_Alarm)
        g.fillAll();
}

//==============================================================================
bool PGO2_Device::IsContextMenuOffered() const
{
    // A document controlled elsewhere offers no menu. Devices outside the current system get one
    // in the advanced mode alone.
    const auto* document = GetDocument();
    if (m_Device == nullptr || m_Card == nullptr || document == nullptr || document->m_ControlledElsewhere)
        return false;
    return m_Current || IsAdvancedModeOn();
}

bool PGO2_Device::_SystemHasOtherConfiguration(const SystemFile& document)
{
    auto* model = NetworkModel::m_pInstance;
    if (model == nullptr)
        return false;
    auto devices = model->GetDevices().GetDevicesForSystemName(document.m_SystemName);
    model->GetDevices().SortDevices(devices);
    // One device of the same system name with another hash is enough for true. Devices without a
    // remote app have no hash to compare and are passed over.
    const auto hash = document.GetNativeModel().conformanceHash;
    for (auto* device : devices)
    {
        const auto& app = device->GetRemoteApp();
        if (app != nullptr && app->GetIdentity().SystemSubID != hash)
            return true;
    }
    return false;
}

void PGO2_Device::_FillContextMenu()
{
    // Built anew for each opening, because the entries depend on the mode, the selection and the
    // device's status at that moment.
    m_ContextMenu.clear();
    if (m_Card == nullptr)
        return;
    const auto* document = GetDocument();
    const bool bulkEdit = m_Card->IsBulkEdit();
    const auto* monitor = WorkingModeMonitor::m_pInstance;
    const bool appCoding = monitor != nullptr && monitor->GetWorkingMode() == WM_AppCoding;
    // Read from the icon on the tile, so outside the advanced mode the update entry is enabled
    // just while the tile announces a new version.
    const bool newFirmwareShown = m_StatusIcon.isVisible() && m_StatusIcon.GetImageID() == IMG_NewFirmware;

    for (const auto& entry : kMenuTexts)
    {
        // An entry that is not present is left out, one that is not enabled is shown grey. Entries
        // without a case of their own, such as Identify, keep both values.
        bool present = true, enabled = true;
        switch (entry.id)
        {
            case MI_UploadConfiguration:
                present = ! bulkEdit && document != nullptr && _SystemHasOtherConfiguration(*document);
                // Greyed while the card has a selection; the menu's callback uploads to this
                // tile's device alone.
                enabled = m_MenuEnabled && m_Card->GetSelection().isEmpty();
                break;
            case MI_RemoveFromSystem: present = ! bulkEdit && m_Current; break;
            case MI_UpdateFirmware:
                present = ! bulkEdit;
                // In the advanced mode the update can be chosen without a newer version being
                // announced.
                enabled = IsAdvancedModeOn() || (m_MenuEnabled && newFirmwareShown);
                break;
            case MI_RestartScenario: present = appCoding; break;
            default: break;
        }
        if (present)
            m_ContextMenu.addItem(entry.id, juce::translate(entry.text), enabled);
    }
}

juce::ModalComponentManager::Callback* PGO2_Device::_MakeMenuCallback(PGO2_Device* tile)
{
    // A page rebuild may delete the tile while its menu is open: the callback then gets null.
    return juce::ModalCallbackFunction::forComponent(&PGO2_Device::PGO2_DevicePopupMenuFinishedCallback, tile);
}

void PGO2_Device::mouseDown(const juce::MouseEvent& event)
{
    if (! IsContextMenuOffered())
        return;
    if (event.mods.isPopupMenu())
    {
        _FillContextMenu();
        // Returns at once. The choice arrives later in PGO2_DevicePopupMenuFinishedCallback, as
        // the entry's id or as 0 when the menu was closed without one.
        m_ContextMenu.showMenuAsync(juce::PopupMenu::Options(), _MakeMenuCallback(this));
    }
    repaint();
}

void PGO2_Device::PGO2_DevicePopupMenuFinishedCallback(int result, PGO2_Device* tile)
{
    if (tile == nullptr)
        return;
    juce::PopupMenu::dismissAllActiveMenus();
    ReturnFocusAfterMenu(tile);
    if (result == 0 || tile->m_Device == nullptr)
        return;
    // This reference keeps the device alive for the whole action, even if the tile is given
    // another device or deleted while a box is open.
    const NetworkModelDevice::Ptr device = tile->m_Device;
    auto* card = tile->m_Card;
    switch (result)
    {
        case MI_Identify: device->SendGeneralPurposeString(GPSID_RLN_Identify, {}, true); break;
        case MI_RemoveFromSystem:
        {
            juce::ReferenceCountedArray<NetworkModelDevice> devices;
            devices.add(device);
            // Leaving the system is done by a factory reset of this one device.
            NetworkModelDeviceScenarios::ResetFactorySettings(devices);
            break;
        }
        case MI_UpdateFirmware:
            // Checked before the card is asked, because the update needs a direct connection to
            // the device's address.
            if (! tile->_IsDeviceAccessible())
                QuestionAsker::Message(QuestionAsker::IconWarning, juce::translate(WarningTitle),
                                       juce::translate(NotAccessibleMenuText), juce::translate(OkText));
            else if (card != nullptr)
                card->updateFirmware(tile);
            break;
        case MI_Restart:
            if (card != nullptr)
                card->restart(tile, false);
            break;
        case MI_UploadConfiguration:
            if (card != nullptr && card->GetDocument() != nullptr)
            {
                juce::ReferenceCountedArray<NetworkModelDevice> devices;
                devices.add(device);
                FirmwareUpdater::CheckMandatoryFirmwareForSystemThenUpdate(card->GetDocument(), false, devices);
            }
            break;
        case MI_ResetLocalChanges: device->SendGeneralPurposeString(GPSID_RLN_ResetLocalChanges, {}, false); break;
        case MI_RestartScenario:
            if (card != nullptr)
                card->restart(tile, true);
            break;
        default: break;
    }
}

void PGO2_Device::mouseDoubleClick(const juce::MouseEvent&)
{
    // The same string as the menu's Identify entry, but without the menu's conditions, so it also
    // works for devices of other systems.
    if (m_Device != nullptr)
        m_Device->SendGeneralPurposeString(GPSID_RLN_Identify, {}, true);
}

void PGO2_Device::mouseDrag(const juce::MouseEvent& event)
{
    // Devices of other systems are dragged onto the current one; the current system's own are not.
    auto* document = GetDocument();
    if (! m_Draggable || m_Device == nullptr || m_Card == nullptr || document == nullptr
        || document->m_ControlledElsewhere)
        return;
    // Only the active physical network's devices can join the current system.
    if (auto* section = findParentComponentOfClass<PGO2_PhysicalNetwork>();
        section != nullptr && ! section->IsFirstSection())
        return;
    // A press starts at most one drag, and moves shorter than DragThreshold do not start one.
    if (m_DragStarted || event.getDistanceFromDragStart() < DragThreshold)
        return;
    // Set before the card is called, since further drag events may follow. mouseUp or Reset clears
    // it.
    m_DragStarted = true;
    m_Card->DragSelectedDevices(this, event);
}

void PGO2_Device::mouseUp(const juce::MouseEvent&)
{
    m_DragStarted = false;
}

//==============================================================================
void PGO2_Device::textEditorTextChanged(juce::TextEditor&)
{
    // After an edit the text is the user's own again, so a name equal to the one sent last is
    // checked and sent anew.
    m_SentName.clear();
}

void PGO2_Device::textEditorReturnKeyPressed(juce::TextEditor&)
{
    _ValidateNameChange();
}

void PGO2_Device::textEditorFocusLost(juce::TextEditor&)
{
    m_NameEditor.setHighlightedRegion({ 0, 0 });
    // Leaving the field commits the name just as the return key does.
    _ValidateNameChange();
}

void PGO2_Device::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    if (m_Device == nullptr)
        return;
    // The announced name is restored before the focus moves. The focus loss runs
    // _ValidateNameChange, which then finds no difference and sends nothing.
    m_NameEditor.setText(m_Device->GetInstanceName(), false);
    if (auto* layout = KLayoutManager::GetDefault())
        m_NameEditor.applyFontToAllText(layout->m_FontRegular);
    m_NameEditor.moveKeyboardFocusToSibling(true);
}

juce::String PGO2_Device::_FindNameError(const juce::String& text) const
{
    // The first error found is returned, and an empty result means the name is good. A lone "-"
    // gets the hyphen message; an empty text passes this test and gets its own below.
    if (text.startsWithChar('-') || text.endsWithChar('-'))
        return juce::translate(HyphenNameText);
    if (text.isEmpty())
        return juce::translate(EmptyNameText);
    // The editor starts with the name the device announces, which its input filter never saw.
    if (text.length() > MaxNameLength || ! text.containsOnly(NameCharacters))
        return juce::translate(InvalidNameText);

    // Names must differ within one system, without regard to case: "Desk-1" and "desk-1" clash
    // there but not across two systems. The tile's own device is passed over, so changing just the
    // case of its name is allowed.
    const auto systemName = m_Card != nullptr ? m_Card->GetSystemName() : juce::String();
    if (auto* model = NetworkModel::m_pInstance)
        for (auto* other : model->GetDevices().GetDevices())
            if (other != m_Device.get() && other->GetInstanceName().equalsIgnoreCase(text)
                && other->GetSystemName() == systemName)
                return MakeDuplicateNameText(text);
    return {};
}

void PGO2_Device::_ValidateNameChange()
{
    // An error box takes the focus, and a send moves it away: neither focus loss is a commit of its own.
    if (m_Device == nullptr || m_ValidatingName)
        return;
    const auto text = m_NameEditor.getText();
    // Until the device reports its new name, the focus loss after a send (or after a row refresh that hides the
    // editor) finds the sent name still in the editor.
    if (text == m_Device->GetInstanceName() || (m_SentName.isNotEmpty() && text == m_SentName))
        return;

    // Stays set until the end of the method. The early return below needs no reset, because the
    // tile is gone by then.
    m_ValidatingName = true;
    const auto error = _FindNameError(text);
    if (error.isEmpty())
    {
        m_Device->SendGeneralPurposeString(GPSID_DeviceName, text, true);
        m_SentName = text;
        m_NameEditor.moveKeyboardFocusToSibling(true);
    }
    else
    {
        const juce::Component::SafePointer<PGO2_Device> self(this);
        QuestionAsker::Message(QuestionAsker::IconError, juce::translate(ErrorTitle), error, {});
        // The box ran a loop of its own: the tile may be gone with the page's rebuild.
        if (self == nullptr)
            return;
        // Read again after the box, since Reset may have given the tile another device, or none,
        // while it was open.
        if (m_Device != nullptr)
            m_NameEditor.setText(m_Device->GetInstanceName(), false);
    }
    if (auto* layout = KLayoutManager::GetDefault())
        m_NameEditor.applyFontToAllText(layout->m_FontRegular);
    m_ValidatingName = false;
}

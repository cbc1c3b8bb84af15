/*
 * Moves values between one role and a fixed set of grid cells. Update keeps the role and the
 * document, then _Load copies the stored values into the cells before _Layout places those that
 * suit the device kind; the cells are built once and reused for each role. An edit comes back
 * through OnChange, which finds the cell by comparing addresses and writes the matching field. The
 * lock mode goes through _OnLockModeChange because it also changes the code and possibly the keys.
 * For fields written directly, the StoreIfChanged results decide whether _MarkModified runs.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Role_Settings.h"

#include "model/config/KDataTypes.h"
#include "tool/pages/roleio/RoleLockModes.h"
#include "tool/pages/roleio/StoreIfChanged.h"

namespace
{
constexpr int kNoHelpId = 0;
// Held by the role while the lock mode is off; _Load shows it as 0 in disabled digit fields.
constexpr int kLockCodeNone = -1;
constexpr int kLockCodeMaximum = 9999;

// One row per MenuSwitch value, in the enum's order, because the enum value is the array index. A
// missing row would be zero-filled, and the constructor would then dereference a null caption.
struct MenuSwitchInfo
{
    const char* caption;
    int helpId;
    int bit;
};

// The front I/O switch gets its caption and help id from the device kind at every load.
constexpr MenuSwitchInfo kMenuSwitches[PageRoleIOConfig_PanelEditor_Role_Settings::MS_Count] = {
    { "User can change Role", 5013, 0 },
    { "User can change Headset Settings", 5014, 3 },
    { "User can change Program Input", 5015, 2 },
    { "User can change Display Settings", 5016, 7 },
    { "", kNoHelpId, 8 },
    { "User can change Back I/O Settings", kNoHelpId, 10 },
    { "User can change Operation Mode", 5029, 31 },
    { "User can change Morvek Connect Patches", 5026, 9 },
};

constexpr const char* kFrontIOCaption = "User can change Front I/O Settings";
constexpr const char* kIOCaption = "User can change I/O Settings";
constexpr int kFrontIOHelpStation = 5017;
constexpr int kFrontIOHelpBeltpack = 5024;

struct LockModeInfo
{
    int mode;
    const char* text;
};

constexpr LockModeInfo kLockModes[] = {
    { LM_None, "Off" },
    { LM_DeviceLock, "Device Lock" },
    { LM_HandsfreeTalk, "Handsfree Talk" },
    { LM_TalkThrough, "Talk Through" },
};

// The index serves as the radio option id and is stored in the role as it is, so LOW is 0 and HIGH
// is 2. Reordering the texts would change what stored roles mean.
constexpr const char* kBrightnessTexts[] = { "LOW", "MEDIUM", "HIGH" };
constexpr const char* kPriorityTexts[] = { "MIN", "MEDIUM", "MAX" };

bool IsSpeakerStation(int deviceType)
{
    return deviceType == DeviceType_SpeakerStation;
}
} // namespace

//==============================================================================
PageRoleIOConfig_PanelEditor_Role_Settings::PageRoleIOConfig_PanelEditor_Role_Settings()
    : m_LockMode(this, false, false, juce::translate("Lock Mode"), 5011),
      m_LockCode(this, juce::translate("Lock Frontpanel Code"), 5012),
      m_DisplayBrightness(this, juce::translate("Display Brightness"), 5018),
      m_DarkScreenSaver(this, juce::translate("Dark Screen Saver"), 5019),
      m_ProgramInput(this, true, false, juce::translate("Program Input"), 5020),
      m_IFBDim(this, juce::translate("IFB DIM"), "dB", IFBDimMinimum, IFBDimDoubleClick, IFBDimMaximum,
               IFBDimDoubleClick, 5021),
      m_RolePriority(this, juce::translate("Role Priority"), 5023),
      m_DisableMicKill(this, juce::translate("Disable Mic Kill"), 5027),
      m_AllowedUsers(this, juce::translate("Select allowed users for this Role"), 5025, 0, 0)
{
    for (int i = 0; i < MS_Count; ++i)
    {
        const auto& info = kMenuSwitches[i];
        const juce::String caption = *info.caption != 0 ? juce::translate(info.caption) : juce::String();
        m_MenuSwitches[(size_t) i] = std::make_unique<CF_OnOffButtonGridCell>(this, caption, info.helpId);
    }
    for (int i = 0; i < 3; ++i)
    {
        m_DisplayBrightness.GetRadioButtons().AddOption(i, juce::translate(kBrightnessTexts[i]));
        m_RolePriority.GetRadioButtons().AddOption(i, juce::translate(kPriorityTexts[i]));
    }
    ClearLayout(1);
}

PageRoleIOConfig_PanelEditor_Role_Settings::~PageRoleIOConfig_PanelEditor_Role_Settings()
{
    // The grid only detaches the cells; they go with the members, in reverse order.
    ClearLayout(1);
}

int PageRoleIOConfig_PanelEditor_Role_Settings::GetMenuAccessBit(int menuSwitch) noexcept
{
    // The shift is done on an unsigned 1 because MS_OperationMode uses bit 31, the sign bit of an
    // int. MS_Display gives 1 << 7 = 128; an index outside the table gives 0, a mask that matches
    // no bit.
    return menuSwitch >= 0 && menuSwitch < MS_Count ? (int) (1u << kMenuSwitches[menuSwitch].bit) : 0;
}

//==============================================================================
void PageRoleIOConfig_PanelEditor_Role_Settings::Update(KRole::Ptr role, SystemFile* system)
{
    m_Role = std::move(role);
    m_pSystemFile = system;
    // The document is held as a plain pointer and not owned, so it must stay alive until another
    // Update replaces it. _Load and _Layout use both pointers unchecked, which is why they run
    // only when neither is null.
    if (m_Role != nullptr && m_pSystemFile != nullptr)
    {
        _Load();
        _Layout();
    }
    else
    {
        ClearLayout(1);
    }
    resized();
}

void PageRoleIOConfig_PanelEditor_Role_Settings::_Load()
{
    const int deviceType = m_Role->GetDeviceType();

    // The list is rebuilt at each load because handsfree talk is offered on a beltpack only, and
    // the next role may be of another kind.
    KDropdownListItemCollection::Ptr items = new KDropdownListItemCollection();
    for (const auto& lockMode : kLockModes)
    {
        if (lockMode.mode == LM_HandsfreeTalk && deviceType != DeviceType_Beltpack)
            continue;
        // Item ids are the lock mode plus one; SetID below and the subtraction in
        // _OnLockModeChange must keep the same offset.
        auto* item = new KDropdownListItem(lockMode.mode + 1, nullptr);
        item->displayText = juce::translate(lockMode.text);
        items->add(item);
    }
    m_LockModeItems = items;
    m_LockMode.Update(m_LockModeItems);
    m_ProgramInput.Update(m_pSystemFile->GetDLProgramSources());

    const int lockMode = m_Role->m_LockFrontPanelMode;
    m_LockMode.dropdownList.SetID(lockMode + 1);

    // Documents may hold any integer here: show it within the four digits.
    m_ShownLockCode = lockMode == LM_None ? 0 : juce::jlimit(0, kLockCodeMaximum, m_Role->m_LockFrontPanelPin);
    m_LockCode.pinEditor.SetCode(m_ShownLockCode);
    m_LockCode.setEnabled(lockMode != LM_None);

    for (int i = 0; i < MS_Count; ++i)
        GetMenuSwitch(i).GetButton().setToggleState((m_Role->m_MenuAccess & GetMenuAccessBit(i)) != 0);

    m_DisplayBrightness.GetRadioButtons().SetSelectedOption(m_Role->m_DisplayBrightness);
    m_DarkScreenSaver.GetButton().setToggleState(m_Role->m_DarkScreenSaver);
    m_DisableMicKill.GetButton().setToggleState(m_Role->m_DisableMicKill);
    m_ProgramInput.dropdownList.combo.SetInternalName(m_Role->m_ProgramSource, {});
    // Clamping affects the shown value only: a stored -80 shows as -63 and stays -80 in the role
    // until the slider is edited.
    m_IFBDim.slider.valueSlider.SetValue(juce::jlimit(IFBDimMinimum, IFBDimMaximum, m_Role->m_IFBDim));
    m_RolePriority.GetRadioButtons().SetSelectedOption(m_Role->m_RolePriority);

    if (deviceType == DeviceType_SpeakerStation || deviceType == DeviceType_Beltpack
        || deviceType == DeviceType_Wallmount)
    {
        // The same cell serves one role after another, so the caption left by the previous device
        // kind is replaced here. The text is written straight into the caption object, hence the
        // new arrangement for its current width and the repaint.
        auto& button = GetMenuSwitch(MS_FrontIO).GetButton();
        button.GetCaption().text = juce::translate(deviceType == DeviceType_Beltpack ? kIOCaption : kFrontIOCaption);
        button.GetCaption()._SetArrangement(button.GetCaption().getWidth());
        button.GetCaption().repaint();
        button.SetHelpID(IsSpeakerStation(deviceType) ? kFrontIOHelpStation : kFrontIOHelpBeltpack);
    }
}

void PageRoleIOConfig_PanelEditor_Role_Settings::_Layout()
{
    const int deviceType = m_Role->GetDeviceType();
    ClearLayout(2);

    if (deviceType == DeviceType_KWLAN)
    {
        AddCellToColumn(0, &m_ProgramInput, 1);
        AddCellToColumn(0, &m_IFBDim, 1);
        AddCellToColumn(0, &m_RolePriority, 1);
        AddCellToColumn(1, nullptr, 1);
        if (m_pSystemFile->m_KWLANConfig.m_UserManagementType != KKWLANConfig::UserManagementNone)
        {
            m_AllowedUsers.m_List.Update(m_pSystemFile->GetDLKWLANUsers());
            m_AllowedUsers.SetInternalNames(m_Role->m_KWLANUsers);
            // The list gets at least two rows for users plus one more: no users gives 3 rows, five
            // users give 6.
            const int users = m_pSystemFile->m_KWLANConfig.m_Users.GetCount();
            AddCellToColumn(1, &m_AllowedUsers, juce::jmax(2, users) + 1);
        }
        return;
    }

    for (auto* cell : std::initializer_list<KGridCell*> { &m_LockMode, &m_LockCode, &GetMenuSwitch(MS_ChangeRole),
                                                          &GetMenuSwitch(MS_Headset), &GetMenuSwitch(MS_ProgramInput),
                                                          &GetMenuSwitch(MS_Display), &GetMenuSwitch(MS_FrontIO) })
        AddCellToColumn(0, cell, 1);

    // Only a speaker station or wallmount gets the back I/O switch. Operation mode and mic kill
    // are for the station alone, and the connect patches switch also needs one of two document
    // options.
    const bool speakerStation = IsSpeakerStation(deviceType);
    if (speakerStation || deviceType == DeviceType_Wallmount)
        AddCellToColumn(0, &GetMenuSwitch(MS_BackIO), 1);
    if (speakerStation)
    {
        AddCellToColumn(0, &GetMenuSwitch(MS_OperationMode), 1);
        if (m_pSystemFile->GetSpeakerStationOption(SystemFile::UseMorvekConnect)
            || m_pSystemFile->GetSpeakerStationOption(SystemFile::UseMorvekConnect2))
            AddCellToColumn(0, &GetMenuSwitch(MS_ConnectPatches), 1);
        AddCellToColumn(0, &m_DisableMicKill, 1);
    }

    for (auto* cell : std::initializer_list<KGridCell*> { &m_DisplayBrightness, &m_DarkScreenSaver, &m_ProgramInput,
                                                          &m_IFBDim, &m_RolePriority })
        AddCellToColumn(1, cell, 1);
}

int PageRoleIOConfig_PanelEditor_Role_Settings::GetExpectedHeight(int width)
{
    const int height = KGrid::GetExpectedHeight(width);
    if (m_Role != nullptr && m_Role->GetDeviceType() == DeviceType_KWLAN)
        return juce::jmax(height, m_AllowedUsers.GetExpectedHeight(width));
    return height;
}

//==============================================================================
void PageRoleIOConfig_PanelEditor_Role_Settings::_MarkModified()
{
    if (auto* document = m_Role->GetDocument())
        document->SetModifiedFlag(true);
}

void PageRoleIOConfig_PanelEditor_Role_Settings::OnChange(EditionCallbackSource* source)
{
    if (m_Role == nullptr || source == nullptr)
        return;

    auto& role = *m_Role;
    // Collects direct field writes only; program source, allowed users and menu access go through
    // methods of the role and leave this false. For dark screen saver and mic kill the value
    // stored is the opposite of what the button reports, so a button that flipped itself before
    // calling would undo the edit.
    bool modified = false;

    if (source == &m_LockMode)
    {
        _OnLockModeChange();
        return;
    }
    if (source == &m_LockCode)
    {
        // Digits left as they were shown keep a stored code that only showed clamped.
        const int code = m_LockCode.pinEditor.GetCode();
        // With 12345 stored and 9999 shown, an unchanged 9999 leaves 12345 in place, while 1234 is
        // stored. Remembering the new digits makes the next comparison run against what the user
        // last entered.
        if (code != m_ShownLockCode)
        {
            m_ShownLockCode = code;
            modified = StoreIfChanged(role.m_LockFrontPanelPin, code);
        }
    }
    else if (source == &m_DisplayBrightness)
        modified = StoreIfChanged(role.m_DisplayBrightness, m_DisplayBrightness.GetRadioButtons().GetSelectedOption());
    else if (source == &m_DarkScreenSaver)
        modified = StoreIfChanged(role.m_DarkScreenSaver, ! m_DarkScreenSaver.GetButton().getToggleState());
    else if (source == &m_DisableMicKill)
        modified = StoreIfChanged(role.m_DisableMicKill, ! m_DisableMicKill.GetButton().getToggleState());
    else if (source == &m_ProgramInput)
    {
        // No selection, or an item with no configuration object behind it, is stored as an empty
        // source name.
        const auto& selected = m_ProgramInput.dropdownList.combo.selectedItem;
        role.SetProgramSource(selected != nullptr && selected->configItem != nullptr
                                  ? selected->configItem->GetInternalName()
                                  : juce::String());
    }
    else if (source == &m_IFBDim)
        modified = StoreIfChanged(role.m_IFBDim, m_IFBDim.Get());
    else if (source == &m_RolePriority)
        modified = StoreIfChanged(role.m_RolePriority, m_RolePriority.GetRadioButtons().GetSelectedOption());
    else if (source == &m_AllowedUsers)
        role.SetKWLANUsers(m_AllowedUsers.GetSelectedInternalNames());
    else
    {
        // The switch's shown state is not read: two clicks before a reload toggle the bit twice.
        for (int i = 0; i < MS_Count; ++i)
            if (source == m_MenuSwitches[(size_t) i].get())
                role.ToggleMenuAccess(GetMenuAccessBit(i));
    }

    if (modified)
        _MarkModified();
}

void PageRoleIOConfig_PanelEditor_Role_Settings::_OnLockModeChange()
{
    const auto& selected = m_LockMode.dropdownList.combo.selectedItem;
    if (selected == nullptr)
        return;

    auto& role = *m_Role;
    const int mode = selected->id - 1;
    const int previous = role.m_LockFrontPanelMode;
    bool modified = false;

    // Leaving the off mode sets the code to 0, turning the lock off sets it to -1, and a switch
    // between two active modes keeps it: 4321 under Device Lock is still 4321 under Talk Through.
    if (mode != previous)
    {
        role.m_LockFrontPanelMode = mode;
        if (mode == LM_None)
            role.m_LockFrontPanelPin = kLockCodeNone;
        modified = true;
    }
    // StoreIfChanged stands left of the || so that it runs even when modified is already true; the
    // other way round, the store would be skipped.
    if (mode != LM_None && previous == LM_None)
        modified = StoreIfChanged(role.m_LockFrontPanelPin, 0) || modified;
    // Choosing the same lock mode again applies the key changes again.
    if (mode == LM_HandsfreeTalk || mode == LM_TalkThrough)
        modified = _AdjustKeysForLockMode(mode) || modified;
    // Covers off chosen while already off: a leftover code such as 4321 is still replaced by -1.
    if (mode == LM_None)
        modified = StoreIfChanged(role.m_LockFrontPanelPin, kLockCodeNone) || modified;

    if (modified)
        _MarkModified();
}

bool PageRoleIOConfig_PanelEditor_Role_Settings::_AdjustKeysForLockMode(int lockMode)
{
    int kind = DT_None;
    // A beltpack and a wallmount share one key set kind. Kinds without a case, such as the
    // wireless one, have no keys adjusted and report no change.
    switch (m_Role->GetDeviceType())
    {
        case DeviceType_Beltpack:
        case DeviceType_Wallmount: kind = DT_BeltpackMainKeySet; break;
        case DeviceType_SpeakerStation: kind = DT_SpeakerStationMain2WaysKeySet; break;
        default: return false;
    }
    const KKeySet::Ptr keySet = m_Role->GetKeyset(kind);
    if (keySet == nullptr)
        return false;

    bool changed = false;
    if (lockMode == LM_HandsfreeTalk)
    {
        for (auto* key : keySet->GetKeys())
        {
            changed = StoreIfChanged(key->m_Isolate, false) || changed;
            changed = StoreIfChanged(key->m_IFB, true) || changed;
            // The old mode is compared after _CheckTalkModeValue has run, so the result reflects
            // the value finally left in the key and not the one first assigned.
            const int talkMode = key->m_TalkMode;
            key->m_TalkMode = key->m_QuietMode ? KChannelConfig::TalkLatch : KChannelConfig::TalkAuto;
            key->_CheckTalkModeValue();
            changed = changed || key->m_TalkMode != talkMode;
            changed = StoreIfChanged(key->m_CallButton, false) || changed;
        }
    }
    else if (keySet->GetCount() > 0)
    {
        // Talk through concerns the first key alone. Its talk is switched off unless the talk mode
        // is latch, in which case the enabled flag stays as it was.
        auto* key = keySet->GetKey(0);
        changed = StoreIfChanged(key->m_QuietMode, false) || changed;
        changed = StoreIfChanged(key->m_Isolate, false) || changed;
        changed = StoreIfChanged(key->m_IFB, true) || changed;
        if (key->m_TalkMode != KChannelConfig::TalkLatch)
            changed = StoreIfChanged(key->m_TalkEnabled, false) || changed;
        changed = StoreIfChanged(key->m_CallButton, false) || changed;
    }
    return changed;
}

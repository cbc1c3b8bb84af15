/*
 * Shows the members that the device's status reports and turns the user's choices into indexed
 * strings sent to that device. SetDevice creates the rows and UpdateCurrentSelection fills them
 * from the status, so data comes in through the status and goes out through OnChange or the member
 * menu. The name labels and the two list arrays run in parallel, and the number of labels is the
 * row count for every loop. A row is not a slot: SlotOfRow translates before each status read or
 * send. The tile supplies the document, the current-system flag and the accessibility check.
 */
#include "tool/pages/online/PGO2_Device_KWLANMembers.h"

#include "document/SystemFile.h"
#include "network/NetworkModel.h"
#include "tool/pages/online/PGO2_Device.h"
#include "tool/pages/online/PGO2_GeneralPurposeStrings.h"
#include "widgets/base/MenuFocus.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"

namespace
{
constexpr int kMembersOfStation = 4;
constexpr int kWirelessApp = 255;

void SetUpTitle(juce::Label& label, const char* text, juce::Component& parent)
{
    label.setText(juce::translate(text), juce::dontSendNotification);
    label.setColour(juce::Label::textColourId, parent.findColour(CPID_WidgetContent_Fg));
    // Clicks on a title pass through to the panel behind it.
    label.setInterceptsMouseClicks(false, false);
    // Without a default layout manager the label keeps its own font.
    if (auto* layout = KLayoutManager::GetDefault())
        label.setFont(layout->m_FontRegular);
    parent.addAndMakeVisible(label);
}
} // namespace

const char* const PGO2_Device_KWLANMembers::TitleText = "Wireless App Users";
const char* const PGO2_Device_KWLANMembers::RoleText = "Role";
const char* const PGO2_Device_KWLANMembers::IOSettingText = "I/O Setting";
const char* const PGO2_Device_KWLANMembers::DisconnectText = "Disconnect";
const char* const PGO2_Device_KWLANMembers::IndexProperty = "index";

PGO2_Device_KWLANMembers::PGO2_Device_KWLANMembers(PGO2_Device& tile) : m_Tile(tile)
{
    m_HeaderIcon.SetImageID(PGO2_Device::IMG_WirelessApp, CPID_WidgetContent_Fg);
    m_HeaderIcon.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(m_HeaderIcon);
    SetUpTitle(m_Title, TitleText, *this);
    SetUpTitle(m_RoleTitle, RoleText, *this);
    SetUpTitle(m_IOTitle, IOSettingText, *this);
}

// The panel is registered as mouse listener on each name label, so it is taken off while the
// labels still exist.
PGO2_Device_KWLANMembers::~PGO2_Device_KWLANMembers()
{
    for (auto* label : m_NameLabels)
        label->removeMouseListener(this);
}

void PGO2_Device_KWLANMembers::SetDevice(NetworkModelDevice::Ptr device)
{
    m_Device = std::move(device);
    if (m_Device == nullptr)
        return;

    const int type = m_Device->m_DeviceType;
    // Type 79 gets four rows, which SlotOfRow maps to slots 4 to 7; other types get none and show
    // only the header.
    const int rows = type == 79 ? kMembersOfStation : 0;
    // Rows are rebuilt only when their number changes. Another device with the same row count
    // reuses the labels and lists, and the refresh below gives them its data.
    if (m_NameLabels.size() != rows)
    {
        for (auto* label : m_NameLabels)
            label->removeMouseListener(this);
        m_NameLabels.clear();
        m_RoleLists.clear();
        m_IOLists.clear();

        // This reads m_Device, so the new device has to be stored first.
        const bool enabled = _IsReachable();
        for (int r = 0; r < rows; ++r)
        {
            auto* label = m_NameLabels.add(new juce::Label());
            label->setColour(juce::Label::backgroundColourId, findColour(CPID_TextEditor_Bkg));
            label->setColour(juce::Label::textColourId, findColour(CPID_WidgetContent_Fg));
            // The label carries its row number, so that the one mouseDown handler can tell which
            // row was clicked.
            label->getProperties().set(IndexProperty, r);
            if (auto* layout = KLayoutManager::GetDefault())
                label->setFont(layout->m_FontRegular);
            label->addMouseListener(this, false);
            addAndMakeVisible(label);
            // One role list and one I/O list are added per label, which keeps the three arrays at
            // equal length.
            for (auto* lists : { &m_RoleLists, &m_IOLists })
            {
                auto* list =
                    lists->add(new KDropdownList(this, nullptr, false, false, {}, CPID_WidgetOptionContent_Fg, 0));
                list->setEnabled(enabled);
                addAndMakeVisible(list);
            }
        }
    }
    UpdateCurrentSelection();
    resized();
}

// Four rows need 4 * 35 + 32 = 172 pixels; without rows the header's 32 remain.
int PGO2_Device_KWLANMembers::GetExpectedHeight(int)
{
    return m_NameLabels.size() * RowHeight + HeaderHeight;
}

void PGO2_Device_KWLANMembers::resized()
{
    const int w = getWidth();
    m_HeaderIcon.setBounds(70, 0, w - 70, HeaderHeight);
    m_Title.setBounds(157, 0, w, 25);
    m_RoleTitle.setBounds(w / 2, 0, 220, 25);
    m_IOTitle.setBounds(w / 2 + 210, 0, 220, 25);
    for (int r = 0; r < m_NameLabels.size(); ++r)
    {
        // Rows are 35 pixels apart: row 2 has its name at y = 39 + 70 = 109 and its lists at y =
        // 106.
        m_NameLabels[r]->setBounds(70, 39 + RowHeight * r, 220, 21);
        m_RoleLists[r]->setBounds(w / 2, 36 + RowHeight * r, 175, 25);
        m_IOLists[r]->setBounds(w / 2 + 210, 36 + RowHeight * r, 175, 25);
    }
    UpdateCurrentSelection();
}

//==============================================================================
void PGO2_Device_KWLANMembers::UpdateCurrentSelection()
{
    auto* document = m_Tile.GetDocument();
    if (m_Device == nullptr || document == nullptr)
        return;

    auto& status = m_Device->m_CurrentStatus;
    const int type = m_Device->m_DeviceType;
    for (int r = 0; r < m_NameLabels.size(); ++r)
    {
        const int slot = SlotOfRow(r, type);
        const auto client = status.GetCurrentMemberClientName(slot);
        // On a tile of another system the user counts as empty, so the row is shown blank even if
        // the slot is taken.
        const auto user = m_Tile.IsCurrent() ? status.GetCurrentMemberUser(slot) : juce::String();

        auto* label = m_NameLabels[r];
        if (user != label->getText())
        {
            label->setText(user.isNotEmpty() ? user + " (" + client + ")" : juce::String(), juce::dontSendNotification);
            _FillLists(r, user);
        }

        auto* roles = m_RoleLists[r];
        auto* settings = m_IOLists[r];
        if (user.isEmpty())
        {
            // List entries are numbered from 1, so -1 matches none of them and leaves the row
            // without a choice.
            roles->SetID(-1);
            settings->SetID(-1);
            continue;
        }
        const auto role = status.GetCurrentMemberRole(slot);
        // An empty role in the status leaves the list as it is, and a role that is already chosen
        // is not set again. The I/O setting below follows the same rule.
        if (role.isNotEmpty() && role != ChosenInternalName(*roles))
            roles->combo.SetInternalName(role, {});
        const auto setting = status.GetCurrentMemberFrontIOSetting(slot);
        if (setting.isNotEmpty() && setting != ChosenInternalName(*settings))
            settings->combo.SetInternalName(setting, {});
    }
    // This comes last because a row's lists are enabled according to the label text set in the
    // loop above.
    _UpdateDropdownListEnablement();
}

void PGO2_Device_KWLANMembers::_FillLists(int row, const juce::String& user)
{
    auto* document = m_Tile.GetDocument();
    if (! m_Tile.IsCurrent() || document == nullptr)
    {
        m_RoleLists[row]->Update(nullptr);
        m_IOLists[row]->Update(nullptr);
        return;
    }

    // Under user management a member is offered only what its user may take.
    const bool managed = document->m_KWLANConfig.m_UserManagementType != KKWLANConfig::UserManagementNone;
    KDropdownListItemCollection::Ptr roles = new KDropdownListItemCollection();
    if (auto* list = document->GetRoleList(kWirelessApp))
    {
        // The id advances only for entries that are offered: if a user may take the first and
        // third of three roles, these get ids 1 and 2.
        int id = 1;
        for (int i = 0; i < list->GetCount(); ++i)
        {
            auto* role = list->GetItem(i);
            if (! managed || role->m_KWLANUsers.contains(user))
                roles->add(new KDropdownListItem(id++, DataListBaseItem::Ptr(role)));
        }
    }
    KDropdownListItemCollection::Ptr settings = new KDropdownListItemCollection();
    if (auto* list = document->GetIOSettingsFrontList(kWirelessApp))
    {
        int id = 1;
        for (int i = 0; i < list->GetCount(); ++i)
        {
            auto* setting = list->GetItem(i);
            if (! managed || setting->m_KWLANUsers.contains(user))
                settings->add(new KDropdownListItem(id++, DataListBaseItem::Ptr(setting)));
        }
    }
    m_RoleLists[row]->Update(roles);
    m_IOLists[row]->Update(settings);
}

bool PGO2_Device_KWLANMembers::_IsEditable()
{
    return m_Tile.IsCurrent() && _IsReachable();
}

bool PGO2_Device_KWLANMembers::_IsReachable()
{
    if (m_Device == nullptr || ! m_Tile._IsDeviceAccessible())
        return false;
    const auto& app = m_Device->GetRemoteApp();
    if (app == nullptr)
        return false;
    // Both comparisons read the presence status under the app's lock, so they judge the same
    // value.
    CNM::ScopedLock l(app->m_Lock);
    return app->m_PresenceStatus == CNM::PS_Present || app->m_PresenceStatus == CNM::PS_PresenceRestored;
}

void PGO2_Device_KWLANMembers::_UpdateDropdownListEnablement()
{
    const bool editable = _IsEditable();
    for (int r = 0; r < m_NameLabels.size(); ++r)
    {
        // A row without a user has nobody to give a role or setting to, so its lists stay disabled
        // even on a reachable device.
        const bool enabled = editable && m_NameLabels[r]->getText().isNotEmpty();
        m_RoleLists[r]->setEnabled(enabled);
        m_IOLists[r]->setEnabled(enabled);
    }
}

//==============================================================================
void PGO2_Device_KWLANMembers::OnChange(EditionCallbackSource* source)
{
    if (m_Device == nullptr)
        return;
    for (int r = 0; r < m_NameLabels.size(); ++r)
    {
        const bool isRole = source == m_RoleLists[r];
        if (! isRole && source != m_IOLists[r])
            continue;
        const auto name = ChosenInternalName(isRole ? *m_RoleLists[r] : *m_IOLists[r]);
        // A list without a choice sends nothing. Otherwise the entry's internal name goes out
        // under the member's slot, for example slot 5 for row 1 of type 79.
        if (name.isNotEmpty())
            m_Device->SendIndexedGeneralPurposeString(SlotOfRow(r, m_Device->m_DeviceType),
                                                      isRole ? GPSID_RLN_CurrentRole : GPSID_RLN_CurrentIOSetting, name,
                                                      false);
        return;
    }
}

void PGO2_Device_KWLANMembers::mouseDown(const juce::MouseEvent& event)
{
    if (m_Device == nullptr || ! event.mods.isPopupMenu() || event.eventComponent == nullptr)
        return;
    const auto& index = event.eventComponent->getProperties()[IndexProperty];
    // A click on the panel itself also arrives here but has no row number. Row 0 is a valid index,
    // so the test is for a missing value, not for zero.
    if (index.isVoid())
        return;
    OpenMenuForRow((int) index);
}

void PGO2_Device_KWLANMembers::OpenMenuForRow(int row)
{
    if (m_Device == nullptr || row < 0 || row >= m_NameLabels.size())
        return;
    m_MenuSlot = SlotOfRow(row, m_Device->m_DeviceType);
    // The choice comes seconds later: it acts on the user the menu was opened for, not on whoever holds the
    // slot by then.
    m_MenuUser = m_Device->m_CurrentStatus.GetCurrentMemberUser(m_MenuSlot);
    if (m_MenuUser.isEmpty())
        return;
    m_ContextMenu.clear();
    m_ContextMenu.addItem(DisconnectId, juce::translate(DisconnectText), true);
    // The call returns at once and the choice arrives in the callback. forComponent watches the
    // panel and passes null if it has been deleted by then.
    m_ContextMenu.showMenuAsync(
        juce::PopupMenu::Options(),
        juce::ModalCallbackFunction::forComponent(&PGO2_Device_KWLANMembersPopupMenuFinishedCallback, this));
}

void PGO2_Device_KWLANMembers::PGO2_Device_KWLANMembersPopupMenuFinishedCallback(int result,
                                                                                 PGO2_Device_KWLANMembers* panel)
{
    if (panel == nullptr)
        return;
    // Closing the menus and returning the focus come before the result is checked, so they also
    // happen when the menu is dismissed without a choice.
    juce::PopupMenu::dismissAllActiveMenus();
    ReturnFocusAfterMenu(panel);
    if (result != DisconnectId || panel->m_Device == nullptr || panel->m_MenuUser.isEmpty())
        return;
    // If the slot has been vacated or taken by another user since the menu opened, nobody is
    // disconnected.
    if (panel->m_Device->m_CurrentStatus.GetCurrentMemberUser(panel->m_MenuSlot) != panel->m_MenuUser)
        return;
    panel->m_Device->SendIndexedGeneralPurposeString(panel->m_MenuSlot, GPSID_RLN_DisconnectUser, {}, false);
}

/*
 * Switches between two pages under a button bar and keeps the role, the visible part and the
 * reported height in step. Set stores the role, refreshes the settings and the key-set editor of
 * its device type, then applies the bar's selected page again, because a new role can need another
 * editor. A change on the bar goes through changeListenerCallback to the same SetSelectedPageID
 * and then asks the list for a new layout. The slot table ties a device type to its editor and
 * height figures; visibility, layout and GetExpectedHeight work from it.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Role.h"

#include "tool/pages/look/MyLayoutManager.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelList.h"
#include "widgets/buttons/SVGButton.h"

namespace
{
struct RolePageButton
{
    int id;
    const char* caption;
    int helpId;
};

// The ids are the ones SetSelectedPageID compares with, and the captions are translated when the
// buttons are created.
constexpr RolePageButton kRolePageButtons[] = {
    { PageRoleIOConfig_PanelEditor_Role::PI_Settings, "SETTINGS", 5010 },
    { PageRoleIOConfig_PanelEditor_Role::PI_KeySets, "KEY SETS", 5050 },
};
} // namespace

// The slots start with a device type and height figures but no editor. The beltpack's 210 equals
// that page's own PictureHeight; if the two drift apart, the reported height no longer fits the
// page.
PageRoleIOConfig_PanelEditor_Role::PageRoleIOConfig_PanelEditor_Role()
    : m_KeySetSlots { { { DeviceType_Beltpack, 210, true },
                        { DeviceType_Wallmount, 280, true },
                        { DeviceType_SpeakerStation, 210, true },
                        { DeviceType_KWLAN, 420, false } } }
{
    for (const auto& button : kRolePageButtons)
        m_PageBar.Add(button.id, new SVGButton(KLayoutManager::MT_None, 0, juce::translate(button.caption),
                                               PageButtonColour, PageButtonOverColour, PageButtonDownColour,
                                               PageButtonToggledColour, button.helpId));
    m_PageBar.addChangeListener(this);
    addAndMakeVisible(m_PageBar);
    addChildComponent(m_Settings);
    m_PageBar.SetSelectedID(PI_Settings);
    m_Settings.setVisible(true);

    SetKeySetEditor(DeviceType_Beltpack, &m_BeltpackKeySets, &m_BeltpackKeySets.GetGrid());
    SetKeySetEditor(DeviceType_Wallmount, &m_WallmountKeySets, &m_WallmountKeySets.GetGrid());
    SetKeySetEditor(DeviceType_SpeakerStation, &m_SpeakerStationKeySets, &m_SpeakerStationKeySets.GetGrid());
    SetKeySetEditor(DeviceType_KWLAN, &m_KWLANKeySets, &m_KWLANKeySets.GetGrid());
}

PageRoleIOConfig_PanelEditor_Role::~PageRoleIOConfig_PanelEditor_Role()
{
    m_PageBar.removeChangeListener(this);
    // The slots don't own their editors, so these are detached here, not deleted.
    for (auto& slot : m_KeySetSlots)
        if (slot.editor != nullptr)
            removeChildComponent(slot.editor);
}

//==============================================================================
void PageRoleIOConfig_PanelEditor_Role::SetKeySetEditor(int deviceType, juce::Component* editor, KGrid* keyGrid)
{
    // A device type without a slot is ignored, and the editor is then not added as a child.
    auto* slot = _FindSlot(deviceType);
    if (slot == nullptr)
        return;
    // A replaced editor is detached but stays alive; passing null as the new editor leaves the
    // slot empty.
    if (slot->editor != nullptr)
        removeChildComponent(slot->editor);
    slot->editor = editor;
    slot->keyGrid = keyGrid;
    if (editor != nullptr)
    {
        // addChildComponent leaves visibility as it is, so the editor stays hidden until
        // SetSelectedPageID decides.
        editor->setVisible(false);
        addChildComponent(editor);
        m_PageBar.toFront(false);
    }
    // Applies the current page again, so an editor put in while KEY SETS shows a role of its kind
    // appears at once.
    SetSelectedPageID(m_PageBar.GetSelectedID());
}

juce::Component* PageRoleIOConfig_PanelEditor_Role::GetKeySetEditor(int deviceType) const
{
    const auto* slot = _FindSlot(deviceType);
    return slot != nullptr ? slot->editor : nullptr;
}

PageRoleIOConfig_PanelEditor_Role::KeySetSlot* PageRoleIOConfig_PanelEditor_Role::_FindSlot(int deviceType)
{
    for (auto& slot : m_KeySetSlots)
        if (slot.deviceType == deviceType)
            return &slot;
    return nullptr;
}

const PageRoleIOConfig_PanelEditor_Role::KeySetSlot* PageRoleIOConfig_PanelEditor_Role::_FindSlot(int deviceType) const
{
    // The other overload only reads the slots, and its result becomes a pointer to const again on
    // return.
    return const_cast<PageRoleIOConfig_PanelEditor_Role*>(this)->_FindSlot(deviceType);
}

//==============================================================================
void PageRoleIOConfig_PanelEditor_Role::Set(KDataListBaseItem::Ptr item)
{
    // The cast gives null for an empty item as well as for one that is not a role, so both clear
    // m_Role and m_Item.
    KRole::Ptr role = dynamic_cast<KRole*>(item.get());
    // Has to be worked out before m_Role is overwritten. Setting the same role again leaves its
    // picture on the view the user chose.
    const bool roleChanged = role != m_Role;
    m_Role = role;
    m_Item = role.get();
    _UpdatePages(roleChanged);
    SetSelectedPageID(m_PageBar.GetSelectedID());
}

void PageRoleIOConfig_PanelEditor_Role::UpdateFromDocument()
{
    // The role is the same, so a document refresh doesn't by itself send the picture back to the
    // main view.
    _UpdatePages(false);
}

void PageRoleIOConfig_PanelEditor_Role::_UpdatePages(bool roleChanged)
{
    m_Settings.Update(m_Role, m_SystemFile.get());
    _UpdateKeySetEditor(roleChanged);
}

void PageRoleIOConfig_PanelEditor_Role::_UpdateKeySetEditor(bool roleChanged)
{
    // The settings are updated without a role too, but the key-set editors are left as they are,
    // since SetSelectedPageID shows none of them then.
    if (m_Role == nullptr)
        return;
    SystemFile* system = m_SystemFile.get();
    // The order within a case matters: SetRole supplies the data, the view is reset next, and
    // _UpdateSettings comes last because it reads both to pick the key set.
    switch (m_Role->GetDeviceType())
    {
        case DeviceType_SpeakerStation:
            m_SpeakerStationKeySets.SetRole(m_Role, system);
            if (roleChanged)
                m_SpeakerStationKeySets.GetPicture().SetAltView(false);
            m_SpeakerStationKeySets._UpdateSettings();
            break;
        case DeviceType_Beltpack:
        {
            m_BeltpackKeySets.SetRole(m_Role, system);
            // A role locked to handsfree talk keeps its picture on the main view.
            const bool handsfree = m_Role->m_LockFrontPanelMode == 2;
            // The lock mode can change while the same role stays selected, so handsfree resets the
            // view even when roleChanged is false.
            if (roleChanged || handsfree)
                m_BeltpackKeySets.GetPicture().SetAltView(false);
            // Set on each refresh with either value, so leaving the handsfree mode also lifts the
            // lock.
            m_BeltpackKeySets.GetPicture().SetAltViewLock(handsfree);
            m_BeltpackKeySets._UpdateSettings();
            break;
        }
        case DeviceType_Wallmount:
            m_WallmountKeySets.SetRole(m_Role, system);
            if (roleChanged)
                m_WallmountKeySets.GetPicture().SetAltView(false);
            m_WallmountKeySets._UpdateSettings();
            break;
        case DeviceType_KWLAN:
            m_KWLANKeySets.SetRole(m_Role, system);
            if (roleChanged)
                m_KWLANKeySets.GetPicture().ReturnToMainView();
            m_KWLANKeySets._UpdateSettings();
            break;
        default: break;
    }
}

void PageRoleIOConfig_PanelEditor_Role::SetEditablePartsEnabled(bool enabled)
{
    // The page bar is left out, so the user can still switch pages while editing is disabled.
    m_Settings.setEnabled(enabled);
    for (auto& slot : m_KeySetSlots)
        if (slot.editor != nullptr)
            slot.editor->setEnabled(enabled);
}

void PageRoleIOConfig_PanelEditor_Role::SetSelectedPageID(int id)
{
    m_PageBar.SetSelectedID(id);
    m_Settings.setVisible(id == PI_Settings);

    // Without a role the type is -1, so that no key-set editor is picked even when KEY SETS is
    // selected.
    const int deviceType = m_Role != nullptr ? m_Role->GetDeviceType() : -1;
    for (auto& slot : m_KeySetSlots)
        if (slot.editor != nullptr)
            slot.editor->setVisible(id == PI_KeySets && slot.deviceType == deviceType);
}

void PageRoleIOConfig_PanelEditor_Role::changeListenerCallback(juce::ChangeBroadcaster*)
{
    SetSelectedPageID(m_PageBar.GetSelectedID());
    // The list places the editor by its expected height, which follows the page.
    if (auto* list = findParentComponentOfClass<PageRoleIOConfig_PanelList>())
        list->TrigRecalcLayout();
}

bool PageRoleIOConfig_PanelEditor_Role::CanBeDeactivated(juce::String&)
{
    return true;
}

//==============================================================================
void PageRoleIOConfig_PanelEditor_Role::resized()
{
    const int barHeight = GetBarHeight();
    m_PageBar.setBounds(0, 0, getWidth(), barHeight);
    m_Settings.setBounds(0, m_PageBar.getBottom(), getWidth(), juce::jmax(0, getHeight() - barHeight));
    // setBounds calls resized() only when the size changes, so this call lays out the settings in
    // the other case too.
    m_Settings.resized();
    // Hidden editors get the same rectangle as the settings, so a page switch finds them already
    // placed.
    for (auto& slot : m_KeySetSlots)
        if (slot.editor != nullptr)
            slot.editor->setBounds(m_Settings.getBounds());
    m_PageBar.toFront(false);
}

// The width passed in is ignored: the parts are measured at their present widths, so the result
// depends on the last layout.
int PageRoleIOConfig_PanelEditor_Role::GetExpectedHeight(int)
{
    const int barHeight = GetBarHeight();
    // Adds two margins that scale with the bar: 2 pixels each at the reference height, 4 each at
    // twice that. The integer division drops them to 0 when the bar is below half the reference.
    int height = barHeight + 2 * (2 * barHeight / ReferenceBarHeight);

    if (m_Settings.isVisible())
    {
        int settings = m_Settings.GetExpectedHeight(m_Settings.getWidth());
        // A wireless role's settings page is at least as high as its allowed-users cell: settings
        // of 300 with a cell of 350 count as 350.
        if (m_Role != nullptr && m_Role->GetDeviceType() == DeviceType_KWLAN)
            settings = juce::jmax(settings, m_Settings.GetAllowedUsersCell().GetExpectedHeight(m_Settings.getWidth()));
        height += settings;
    }

    for (const auto& slot : m_KeySetSlots)
        if (slot.editor != nullptr && slot.editor->isVisible())
        {
            // With a key grid 300 high, a wallmount page adds 280 + 300 = 580, while a wireless
            // page adds just its 420 because its grid lies beside the picture.
            height += slot.pictureHeight;
            if (slot.gridCounts && slot.keyGrid != nullptr)
                height += slot.keyGrid->GetExpectedHeight(slot.keyGrid->getWidth());
        }
    return height;
}

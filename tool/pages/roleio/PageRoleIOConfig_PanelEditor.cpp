/*
 * Switches between the item editors and keeps the shown one in step with the document. Set drops
 * the old item, lets _UpdateTitle choose and if need be build the fitting editor, then loads and
 * shows it. On a rebuild OnSystemConfigDataChange hands over the new document and empties editors
 * whose item is gone. The default button works on the list of the shown item's device type.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor.h"

#include "foundation/ItemIdentity.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettings.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_InterconnectPatch.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Role.h"

namespace
{
constexpr int kRoleSetDefaultHelpId = 5002;
constexpr int kFrontSetDefaultHelpId = 5102;

// Compares addresses, not names, so an equally named item from another document does not match.
template <class List>
bool ListHolds(const List* list, const KDataListBaseItem* item)
{
    if (list != nullptr)
        for (auto* entry : *list)
            if (entry == item)
                return true;
    return false;
}

template <class Lists>
bool AnyListHolds(const Lists& lists, const KDataListBaseItem* item)
{
    for (auto* list : lists)
        if (ListHolds(list, item))
            return true;
    return false;
}

/** Makes `current` the one default item of the list (the first one when `current` is not in it); true when a
    flag changed. */
template <class List>
bool MoveDefault(List* list, const KDataListBaseItem* current)
{
    if (list == nullptr || list->GetCount() == 0)
        return false;
    // The old flags are kept because the loop clears every flag but the current item's and the
    // fallback may set one again. With the second of three items as default and the third as
    // current, the flags go from 0,1,0 to 0,0,1 and the result is true; if the third was already
    // the sole default, it is false.
    juce::Array<bool> before;
    bool anyDefault = false;
    for (auto* entry : *list)
    {
        before.add(entry->IsDefault());
        entry->SetDefault(entry == current);
        anyDefault = anyDefault || entry == current;
    }
    if (! anyDefault)
        list->GetItem(0)->SetDefault(true);

    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetItem(i)->IsDefault() != before[i])
            return true;
    return false;
}
} // namespace

PageRoleIOConfig_PanelEditor::PageRoleIOConfig_PanelEditor() : Widget(juce::String(), 0)
{
    // The editors are built when an item of their kind is first shown: the start shows none.
    GetTitleBar().AddTextButton(SetDefaultButtonId, juce::translate("SET DEFAULT"), kRoleSetDefaultHelpId);
    GetTitleBar().SetButtonVisible(SetDefaultButtonId, false);
    GetTitleBar().addListener(this);
}

PageRoleIOConfig_PanelEditor::~PageRoleIOConfig_PanelEditor()
{
    GetTitleBar().removeListener(this);
}

PageRoleIOConfig_PanelEditor_Base* PageRoleIOConfig_PanelEditor::GetEditor(int kind) const
{
    // EK_None and other values outside the slots give null, just like a slot not yet built.
    return kind >= 0 && kind < EK_Count ? m_Editors[(size_t) kind].get() : nullptr;
}

PageRoleIOConfig_PanelEditor_Role& PageRoleIOConfig_PanelEditor::GetRoleEditor()
{
    // The cast holds because _BuiltEditor creates this very type for EK_Role. The call builds the
    // editor even if no role has been shown.
    return static_cast<PageRoleIOConfig_PanelEditor_Role&>(_BuiltEditor(EK_Role));
}

PageRoleIOConfig_PanelEditor_InterconnectPatch& PageRoleIOConfig_PanelEditor::GetInterconnectPatchEditor()
{
    return static_cast<PageRoleIOConfig_PanelEditor_InterconnectPatch&>(_BuiltEditor(EK_InterconnectPatch));
}

PageRoleIOConfig_PanelEditor_Base& PageRoleIOConfig_PanelEditor::_BuiltEditor(int kind)
{
    // The assertion works in debug builds alone, so callers must pass a real slot: EK_None would
    // become a huge array index.
    jassert(kind >= 0 && kind < EK_Count);
    auto& editor = m_Editors[(size_t) kind];
    if (editor != nullptr)
        return *editor;
    switch (kind)
    {
        case EK_Role: editor = std::make_unique<PageRoleIOConfig_PanelEditor_Role>(); break;
        case EK_FrontIO: editor = std::make_unique<PageRoleIOConfig_PanelEditor_IOSettings>(); break;
        case EK_BackIO: editor = std::make_unique<PageRoleIOConfig_PanelEditor_IOSettingsBack>(); break;
        default: editor = std::make_unique<PageRoleIOConfig_PanelEditor_InterconnectPatch>(); break;
    }
    // Added without being made visible; Set shows it once the item is loaded.
    addChildComponent(*editor);
    // Where the editors built at once would be by now: told of the last rebuild, if there was one.
    if (m_HadRebuild)
    {
        // The same steps a rebuild takes for existing editors. Before the first rebuild they are
        // left out, since that rebuild will reach this editor too.
        editor->SetSystemFile(m_SystemFile);
        editor->UpdateFromDocument();
        editor->SetEditablePartsEnabled(m_Editable);
    }
    return *editor;
}

bool PageRoleIOConfig_PanelEditor::IsSetDefaultShown()
{
    for (auto* button : GetTitleBar().m_Buttons)
        if ((int) button->getProperties()["btnID"] == SetDefaultButtonId)
            return button->isVisible();
    return false;
}

int PageRoleIOConfig_PanelEditor::GetEditorKind(int dataType) noexcept
{
    switch (dataType)
    {
        case DT_BeltpackRole:
        case DT_WallmountRole:
        case DT_SpeakerStationRole:
        case DT_KWLANRole: return EK_Role;
        case DT_BeltpackIOSettings:
        case DT_WallmountIOSettings:
        case DT_SpeakerStationIOSettings:
        case DT_KWLANIOSettings: return EK_FrontIO;
        case DT_WallmountBackIOSettings:
        case DT_SpeakerStationBackIOSettings: return EK_BackIO;
        case DT_VantorInterconnectPatch:
        case DT_OltrixInterconnectPatch: return EK_InterconnectPatch;
        default: return EK_None;
    }
}

//==============================================================================
void PageRoleIOConfig_PanelEditor::Set(KDataListBaseItem::Ptr item)
{
    // The old editor lets go of its item before it is hidden, even when the next item uses the
    // same editor. Setting the same item again skips this and goes on to the reload below.
    if (m_CurrentEditor != nullptr && item != m_Item)
    {
        m_CurrentEditor->Set(nullptr);
        m_CurrentEditor->setVisible(false);
    }
    // Cleared first because _UpdateTitle assigns an editor just for a known kind; for null or an
    // unknown type it must stay null.
    m_CurrentEditor = nullptr;
    m_Item = std::move(item);
    _UpdateTitle();
    if (m_CurrentEditor != nullptr)
    {
        m_CurrentEditor->Set(m_Item);
        m_CurrentEditor->setVisible(true);
    }
}

void PageRoleIOConfig_PanelEditor::_UpdateTitle()
{
    auto& bar = GetTitleBar();
    // Hidden by default, so back I/O settings, connect patches and no item need no case of their
    // own.
    bar.SetButtonVisible(SetDefaultButtonId, false);

    const int kind = m_Item != nullptr ? GetEditorKind(m_Item->GetItemType()) : EK_None;
    if (kind != EK_None)
    {
        bar.m_Title = ItemIdentity::GetDisplayName(m_Item->GetInternalName()).toUpperCase();
        bar.repaint();
        // More than a title update: this picks the current editor and may build it, which is why
        // Set calls this method before it loads the item.
        m_CurrentEditor = &_BuiltEditor(kind);
        if (kind == EK_Role || kind == EK_FrontIO)
        {
            bar.SetButtonVisible(SetDefaultButtonId, true);
            bar.SetTextButtonHelpID(SetDefaultButtonId,
                                    kind == EK_Role ? kRoleSetDefaultHelpId : kFrontSetDefaultHelpId);
        }
    }
    // OnResized gives bounds to the current editor alone, so a newly chosen one needs a fresh
    // layout.
    TrigRecalcLayout();
}

void PageRoleIOConfig_PanelEditor::OnResized(juce::Rectangle<int> contentArea)
{
    if (m_CurrentEditor != nullptr)
        m_CurrentEditor->setBounds(contentArea);
}

void PageRoleIOConfig_PanelEditor::OnTitleBar_ButtonClick(int)
{
    if (m_Item == nullptr || m_SystemFile == nullptr)
        return;

    bool changed = false;
    // The item's class decides which list is changed, and each device type keeps its own default.
    // Other items leave changed false, and so does an item that already is the default, so the
    // document is not marked.
    if (auto* role = dynamic_cast<KRole*>(m_Item.get()))
        changed = MoveDefault(m_SystemFile->GetRoleList(role->GetDeviceType()), role);
    else if (auto* setting = dynamic_cast<KIOSettingsFront*>(m_Item.get()))
        changed = MoveDefault(m_SystemFile->GetIOSettingsFrontList(setting->GetDeviceType()), setting);

    if (changed)
        m_SystemFile->SetModifiedFlag(true);
}

//==============================================================================
bool PageRoleIOConfig_PanelEditor::_Contains(const SystemFile& system, const KDataListBaseItem* item)
{
    // The item must not be null. A type without an editor kind counts as not contained, so a
    // rebuild drops it.
    switch (GetEditorKind(item->GetItemType()))
    {
        case EK_Role: return AnyListHolds(system.GetRoleLists(), item);
        case EK_FrontIO: return AnyListHolds(system.GetIOSettingsFrontLists(), item);
        case EK_BackIO: return AnyListHolds(system.GetIOSettingsBackLists(), item);
        case EK_InterconnectPatch: return ListHolds(&system.m_InterconnectPatches, item);
        default: return false;
    }
}

void PageRoleIOConfig_PanelEditor::OnSystemConfigDataChange(SystemFile* system)
{
    m_SystemFile = system;
    const bool editable = system != nullptr && ! system->m_ControlledElsewhere;
    // Both values are stored before any editor is touched, so one built later, even by the
    // _UpdateTitle at the end, starts in the same state.
    m_HadRebuild = true;
    m_Editable = editable;

    for (auto& editor : m_Editors)
    {
        if (editor == nullptr)
            continue;
        editor->SetSystemFile(m_SystemFile);
        // The local reference keeps the item alive while its editor lets go of it below.
        const KDataListBaseItem::Ptr item = editor->GetItem();
        // An empty editor is refreshed too. One whose item is gone is emptied instead: the current
        // one through Set, which also clears m_Item and hides it, the hidden ones directly.
        if (item == nullptr || (system != nullptr && _Contains(*system, item.get())))
        {
            editor->UpdateFromDocument();
            editor->SetEditablePartsEnabled(editable);
        }
        else if (editor.get() == m_CurrentEditor)
            Set(nullptr);
        else
            editor->Set(nullptr);
    }

    // An item whose kind has no editor yet is checked by the frame itself.
    if (m_Item != nullptr && (system == nullptr || ! _Contains(*system, m_Item.get())))
        Set(nullptr);

    // Runs even when the item stayed, so a name changed in the document reaches the title.
    _UpdateTitle();
}

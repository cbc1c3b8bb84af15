/*
 * Hosts the editors for the different item kinds in one titled frame and switches between them as
 * the selection changes. Set unloads the old editor, then _UpdateTitle picks the new one from the
 * item's data type and has _BuiltEditor create it on first use. Document changes go to the built
 * editors, and a later one catches up from the kept document when it is built. The frame owns the
 * editors; m_CurrentEditor only points into that array.
 */
#include "tool/pages/system/PageSystemConfig_PanelEditor.h"

#include "foundation/ItemIdentity.h"
#include "tool/pages/system/PageSystemConfig_PanelEditor_GPOModes.h"
#include "tool/pages/system/PageSystemConfig_PanelEditor_KWLANUser.h"
#include "tool/pages/system/PageSystemConfig_PanelEditor_PA.h"
#include "tool/pages/system/PageSystemConfig_PanelEditor_ProgramInput.h"
#include "tool/pages/system/PageSystemConfig_PanelEditor_TTM.h"

namespace
{
// Indexed by EditorKind.
const char* const kTitlePrefixes[] = {
    "TTM GROUP - ", "CONTROL - ", "PROGRAM INPUT - ", "NETWORK AUDIO OUTPUT SETUP - ", "WIRELESS USER - ",
};
} // namespace

// The editors are built when an item of their kind is first shown: the start shows none.
PageSystemConfig_PanelEditor::PageSystemConfig_PanelEditor() : EnhWidget(juce::String(), 0) {}

PageSystemConfig_PanelEditor::~PageSystemConfig_PanelEditor() = default;

// The result indexes both m_Editors and kTitlePrefixes, so the enum, the table and the switch in
// _BuiltEditor have to stay in step. DT_Control gives 1, which is the "CONTROL - " title.
int PageSystemConfig_PanelEditor::GetEditorKind(int dataType) noexcept
{
    switch (dataType)
    {
        case DT_TTMGroup: return EK_TTM;
        case DT_Control: return EK_GPOModes;
        case DT_ProgramInput: return EK_ProgramInput;
        case DT_PublicAddress: return EK_PA;
        case DT_WirelessUser: return EK_KWLANUser;
        default: return EK_None;
    }
}

PageSystemConfig_PanelEditor_Base* PageSystemConfig_PanelEditor::GetEditor(int kind) const
{
    // Also accepts EK_None: -1 is out of range and gives null.
    return juce::isPositiveAndBelow(kind, (int) EK_Count) ? m_Editors[(size_t) kind].get() : nullptr;
}

PageSystemConfig_PanelEditor_TTM& PageSystemConfig_PanelEditor::GetTTMEditor()
{
    // The cast holds because _BuiltEditor puts exactly this type into the EK_TTM slot.
    return static_cast<PageSystemConfig_PanelEditor_TTM&>(_BuiltEditor(EK_TTM));
}

PageSystemConfig_PanelEditor_GPOModes& PageSystemConfig_PanelEditor::GetGPOModesEditor()
{
    return static_cast<PageSystemConfig_PanelEditor_GPOModes&>(_BuiltEditor(EK_GPOModes));
}

PageSystemConfig_PanelEditor_Base& PageSystemConfig_PanelEditor::_BuiltEditor(int kind)
{
    jassert(juce::isPositiveAndBelow(kind, (int) EK_Count));
    // A reference to the slot, so the assignments below store the new editor in the array.
    auto& editor = m_Editors[(size_t) kind];
    if (editor != nullptr)
        return *editor;
    switch (kind)
    {
        case EK_TTM: editor = std::make_unique<PageSystemConfig_PanelEditor_TTM>(); break;
        case EK_GPOModes: editor = std::make_unique<PageSystemConfig_PanelEditor_GPOModes>(); break;
        case EK_ProgramInput: editor = std::make_unique<PageSystemConfig_PanelEditor_ProgramInput>(); break;
        case EK_PA: editor = std::make_unique<PageSystemConfig_PanelEditor_PA>(); break;
        default: editor = std::make_unique<PageSystemConfig_PanelEditor_KWLANUser>(); break;
    }
    // Added hidden; Set makes it visible after loading the item.
    addChildComponent(*editor);
    // Where the editors built at once would be by now: told of the last document change, if there was one.
    if (m_HadDocumentChange)
        editor->OnSystemConfigDataChange(m_SystemFile);
    return *editor;
}

void PageSystemConfig_PanelEditor::Set(KDataListBaseItem::Ptr item)
{
    // The old editor drops its item and is hidden before the new item is taken, so two editors are
    // never shown together, even when both items are of the same kind.
    if (m_CurrentEditor != nullptr)
    {
        m_CurrentEditor->Set(nullptr);
        m_CurrentEditor->setVisible(false);
        m_CurrentEditor = nullptr;
    }
    m_Item = std::move(item);
    // This call sets m_CurrentEditor, which is null at this point; it stays null for no item or an
    // unknown kind.
    _UpdateTitle();
    if (m_CurrentEditor != nullptr)
    {
        m_CurrentEditor->Set(m_Item);
        m_CurrentEditor->setVisible(true);
        // An editor built just now has no bounds yet, and OnResized reaches only the current
        // editor, so the bounds are set at each switch.
        m_CurrentEditor->setBounds(GetContentArea());
    }
}

void PageSystemConfig_PanelEditor::_UpdateTitle()
{
    if (m_Item == nullptr)
        return;
    const int kind = GetEditorKind(m_Item->GetItemType());
    if (kind == EK_None)
        return;
    GetTitleBar().m_Title =
        juce::translate(kTitlePrefixes[kind]) + ItemIdentity::GetDisplayName(m_Item->GetInternalName());
    GetTitleBar().repaint();
    m_CurrentEditor = &_BuiltEditor(kind);
}

void PageSystemConfig_PanelEditor::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
    // Set even when the document is null: the flag tells "told that there is no document" from
    // "not told yet".
    m_HadDocumentChange = true;
    for (auto& editor : m_Editors)
        if (editor != nullptr)
            editor->OnSystemConfigDataChange(m_SystemFile);
    // The item's name may have changed with the document, so the title is composed again.
    _UpdateTitle();
}

void PageSystemConfig_PanelEditor::OnResized(juce::Rectangle<int> contentArea)
{
    if (m_CurrentEditor != nullptr)
        m_CurrentEditor->setBounds(contentArea);
}

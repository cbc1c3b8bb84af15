#pragma once

#include "document/SystemFile.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Base.h"
#include "widgets/lists/Widget.h"

#include <array>
#include <memory>

class PageRoleIOConfig_PanelEditor_InterconnectPatch;
class PageRoleIOConfig_PanelEditor_Role;

/** The titled frame below the item list's rows: it holds one editor per kind of item (role, front I/O setting,
    back I/O setting, connect patch), shows the one that fits the selected item under the item's name in upper
    case and offers "SET DEFAULT" for roles and front I/O settings. Each editor is built when an item of its kind
    is first shown. On every rebuild of the page it checks that its item is still in the document. Message
    thread. */
class PageRoleIOConfig_PanelEditor : public Widget, public KTitleBar::Listener
{
public:
    /** The editor slots, in the order the frame builds and refreshes them. */
    enum EditorKind
    {
        EK_Role = 0,
        EK_FrontIO = 1,
        EK_BackIO = 2,
        EK_InterconnectPatch = 3,
        EK_Count = 4,
        EK_None = -1
    };

    static constexpr int SetDefaultButtonId = 1;
    static constexpr int TitleHeight = 24;

    PageRoleIOConfig_PanelEditor();
    ~PageRoleIOConfig_PanelEditor() override;

    /** Shows the item (null: none); setting the shown item again reloads its editor without emptying it. */
    void Set(KDataListBaseItem::Ptr item);

    /** The page's rebuild: hands the document to every editor, refreshes or empties them and re-titles. */
    void OnSystemConfigDataChange(SystemFile* system);

    /** The editor of the shown item, or null. */
    PageRoleIOConfig_PanelEditor_Base* GetCurrentEditor() const noexcept { return m_CurrentEditor; }
    const KDataListBaseItem::Ptr& GetItem() const noexcept { return m_Item; }
    const SystemFile::Ptr& GetSystemFile() const noexcept { return m_SystemFile; }
    /** The editor of a slot; null while that kind's editor is not built (an editor is built when an item of its
        kind is first shown). */
    PageRoleIOConfig_PanelEditor_Base* GetEditor(int kind) const;
    PageRoleIOConfig_PanelEditor_Role& GetRoleEditor();
    PageRoleIOConfig_PanelEditor_InterconnectPatch& GetInterconnectPatchEditor();

    juce::String GetTitle() { return GetTitleBar().m_Title; }
    bool IsSetDefaultShown();

    /** The editor slot of an item data type (roles, front and back I/O settings, connect patches), or EK_None. */
    static int GetEditorKind(int dataType) noexcept;

    void OnResized(juce::Rectangle<int> contentArea) override;
    void OnTitleBar_ButtonClick(int buttonId) override;

    void _UpdateTitle();

private:
    /** Whether the document still holds that very item in the list of its kind. */
    static bool _Contains(const SystemFile& system, const KDataListBaseItem* item);
    /** The editor of a slot, built now if it is not yet. */
    PageRoleIOConfig_PanelEditor_Base& _BuiltEditor(int kind);

    SystemFile::Ptr m_SystemFile;
    KDataListBaseItem::Ptr m_Item;
    std::array<std::unique_ptr<PageRoleIOConfig_PanelEditor_Base>, EK_Count> m_Editors;
    PageRoleIOConfig_PanelEditor_Base* m_CurrentEditor = nullptr;
    bool m_HadRebuild = false; // OnSystemConfigDataChange has run
    bool m_Editable = false;   // as it last found the document

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor)
};

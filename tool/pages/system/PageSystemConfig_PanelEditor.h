#pragma once

#include "tool/pages/EnhWidget.h"
#include "tool/pages/system/PageSystemConfig_PanelEditor_Base.h"

#include <array>
#include <memory>

class PageSystemConfig_PanelEditor_GPOModes;
class PageSystemConfig_PanelEditor_TTM;

/** The titled frame below a panel list's rows: it owns one editor per kind of item the system configuration
    page lists, shows the one of the selected item's kind under a title naming the item, and passes every
    document change to all of them that are built. Message thread. */
class PageSystemConfig_PanelEditor : public EnhWidget
{
public:
    /** The editor slots, in the order the frame builds and refreshes them. */
    enum EditorKind
    {
        EK_TTM = 0,
        EK_GPOModes = 1,
        EK_ProgramInput = 2,
        EK_PA = 3,
        EK_KWLANUser = 4,
        EK_Count = 5,
        EK_None = -1
    };

    static constexpr int TitleHeight = 24;

    PageSystemConfig_PanelEditor();
    ~PageSystemConfig_PanelEditor() override;

    /** Shows the editor of the item's kind loaded with the item, or none (null: no item). */
    void Set(KDataListBaseItem::Ptr item);
    /** Titles the frame after the item and chooses the editor of its kind (nothing without an item). */
    void _UpdateTitle();

    void OnSystemConfigDataChange(SystemFile::Ptr system) override;
    void OnResized(juce::Rectangle<int> contentArea) override;

    PageSystemConfig_PanelEditor_Base* GetCurrentEditor() const noexcept { return m_CurrentEditor; }
    const KDataListBaseItem::Ptr& GetItem() const noexcept { return m_Item; }
    /** The editor of a slot, or null while that kind's editor is not built (an editor is built when an item of its
        kind is first shown). */
    PageSystemConfig_PanelEditor_Base* GetEditor(int kind) const;
    PageSystemConfig_PanelEditor_TTM& GetTTMEditor();
    PageSystemConfig_PanelEditor_GPOModes& GetGPOModesEditor();
    juce::String GetTitle() { return GetTitleBar().m_Title; }

    /** The editor slot of an item data type, or EK_None. */
    static int GetEditorKind(int dataType) noexcept;

private:
    /** The editor of a slot, built now if it is not yet. */
    PageSystemConfig_PanelEditor_Base& _BuiltEditor(int kind);

    SystemFile::Ptr m_SystemFile;
    KDataListBaseItem::Ptr m_Item;
    std::array<std::unique_ptr<PageSystemConfig_PanelEditor_Base>, EK_Count> m_Editors;
    PageSystemConfig_PanelEditor_Base* m_CurrentEditor = nullptr;
    bool m_HadDocumentChange = false; // OnSystemConfigDataChange has run

    JUCE_DECLARE_NON_COPYABLE(PageSystemConfig_PanelEditor)
};

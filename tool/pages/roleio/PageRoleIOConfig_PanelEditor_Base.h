#pragma once

#include "document/SystemFile.h"
#include "tool/pages/PanelEditorBase.h"

/** The base of the editors of the role and I/O settings page's editor frame: the contract of PanelEditorBase
    plus the open document and the edited item, and the two steps the frame runs on every rebuild of the page.
    Message thread. */
class PageRoleIOConfig_PanelEditor_Base : public PanelEditorBase
{
public:
    ~PageRoleIOConfig_PanelEditor_Base() override = default;

    /** True: an editor without checks of its own may always be left. */
    bool CanBeDeactivated(juce::String& reason) override;

    /** Reloads the edited item (or the empty editor) from the document after a rebuild that kept the item. */
    virtual void UpdateFromDocument() = 0;

    /** Enables or disables what the user edits (disabled while another instance holds the document). */
    virtual void SetEditablePartsEnabled(bool enabled) = 0;

    void SetSystemFile(SystemFile::Ptr system) { m_SystemFile = std::move(system); }
    const SystemFile::Ptr& GetSystemFile() const noexcept { return m_SystemFile; }
    /** The edited item, or null. */
    const KDataListBaseItem::Ptr& GetItem() const noexcept { return m_Item; }

    /** The height of the editors' page bars: the layout manager's header height, ReferenceBarHeight before its
        first layout. */
    static int GetBarHeight();
    static constexpr int ReferenceBarHeight = 42;

protected:
    /** Palette ids of the page bars' buttons: normal, mouse over, pressed, selected. */
    static constexpr int PageButtonColour = 4;
    static constexpr int PageButtonOverColour = 2;
    static constexpr int PageButtonDownColour = 5;
    static constexpr int PageButtonToggledColour = 3;

    SystemFile::Ptr m_SystemFile;
    KDataListBaseItem::Ptr m_Item;
};

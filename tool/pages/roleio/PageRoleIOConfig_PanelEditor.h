#pragma once

#include "document/SystemFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PageRoleIOConfig_PanelEditor_InterconnectPatch;

/** The contract of the editors the editor frame shows for the selected item. Message thread. */
class PageRoleIOConfig_PanelEditor_Base : public juce::Component
{
public:
    ~PageRoleIOConfig_PanelEditor_Base() override = default;

    /** False, with the reason, while the editor holds a value the user must fix before leaving it. */
    virtual bool CanBeDeactivated(juce::String& reason);
};

/** The editor frame below the item list's rows: it holds the editor of the selected item (for now only the
    connect-patch editor is built, and no item opens an editor yet). Message thread. */
class PageRoleIOConfig_PanelEditor : public juce::Component
{
public:
    PageRoleIOConfig_PanelEditor();
    ~PageRoleIOConfig_PanelEditor() override;

    /** Re-checks the open item against the (new or changed) document. */
    void OnSystemConfigDataChange(SystemFile* system);

    /** The editor of the open item, or null. */
    PageRoleIOConfig_PanelEditor_Base* GetCurrentEditor() const noexcept { return m_CurrentEditor; }
    void SetCurrentEditor(PageRoleIOConfig_PanelEditor_Base* editor);

    PageRoleIOConfig_PanelEditor_InterconnectPatch& GetInterconnectPatchEditor() { return *m_InterconnectPatch; }

    void resized() override;

private:
    std::unique_ptr<PageRoleIOConfig_PanelEditor_InterconnectPatch> m_InterconnectPatch;
    PageRoleIOConfig_PanelEditor_Base* m_CurrentEditor = nullptr;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor)
};

#pragma once

#include "tool/pages/PageBase.h"
#include "tool/pages/system/PageSystemConfig_EntrySelector.h"
#include "tool/pages/system/PageSystemConfig_GeneralSettingsEditor.h"
#include "tool/pages/system/PageSystemConfig_KWLANEditor.h"
#include "tool/pages/system/PageSystemConfig_PanelList.h"

/** The system configuration page (page 3): the "SYSTEM CONFIGURATION" selector at the left and, for the chosen
    entry, the global settings or the entry's item list with the editor of the selected item. It owns no data:
    it changes the document through its operations and shows it again after every change, and keeps the user
    on the page while an editor holds a value that must be fixed first. Message thread. */
class PageSystemConfig : public PageBase, public SectionSelector::Listener
{
public:
    PageSystemConfig();
    ~PageSystemConfig() override;

    void OnSystemConfigDataChange() override;
    void OnPageActivated() override;
    void OnPageDeactivated() override;
    bool IsEditorPreventingContextSwitch(juce::String& reason) override;
    void OnResized(juce::Rectangle<int> area) override;

    void OnSectionSelectorChange(SectionSelector* selector) override;
    bool IsSectionChangeAllowed(SectionSelector* selector) override;

    /** Adds a wireless user and selects it (the kind is not used). */
    void AddNewAsset(int dataType);

    /** The selected entry (a SystemConfigPageEntries value). */
    int GetSelectedEntry() const;

    PageSystemConfig_EntrySelector& GetSelector() noexcept { return m_Selector; }
    PageSystemConfig_GeneralSettingsEditor& GetGlobalSettings() noexcept { return m_GlobalSettings; }
    PageSystemConfig_PanelList& GetPanelList() noexcept { return m_PanelList; }
    PageSystemConfig_KWLANEditor& GetKWLANEditor() noexcept { return m_KWLANEditor; }

private:
    /** The list of wireless users while it is shown (in the wireless-app editor), or null. */
    PageSystemConfig_PanelList* _GetShownUserList();
    int _GetSectionColumnWidth() const;
    bool _IsEditable() const;

    PageSystemConfig_EntrySelector m_Selector { this };
    PageSystemConfig_GeneralSettingsEditor m_GlobalSettings;
    PageSystemConfig_PanelList m_PanelList;
    PageSystemConfig_KWLANEditor m_KWLANEditor;

    JUCE_DECLARE_NON_COPYABLE(PageSystemConfig)
};

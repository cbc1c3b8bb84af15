#pragma once

#include "tool/pages/PageBase.h"
#include "tool/pages/system/PageSystemAssets_AssetList.h"
#include "tool/pages/system/PageSystemAssets_AssetSelector.h"

/** The system assets page (page 2): the "ASSETS" selector of asset kinds with counts and plus buttons, and
    the list of all assets grouped by kind, where they are renamed and deleted. It owns no data: it changes the
    document through its operations and shows it again after every change. Message thread. */
class PageSystemAssets : public PageBase, public SectionSelector::Listener
{
public:
    PageSystemAssets();
    ~PageSystemAssets() override;

    void OnSystemConfigDataChange() override;
    void OnPageActivated() override;
    void OnPageDeactivated() override;
    bool IsEditorPreventingContextSwitch(juce::String& reason) override;
    void OnResized(juce::Rectangle<int> area) override;

    void OnSectionSelectorChange(SectionSelector* selector) override;
    bool IsSectionChangeAllowed(SectionSelector* selector) override;

    /** The name to select in the list after the next document change (an add stores it). */
    void SetPendingName(const juce::String& name) { m_PendingName = name; }

    PageSystemAssets_AssetSelector& GetSelector() noexcept { return m_Selector; }
    PageSystemAssets_AssetList& GetList() noexcept { return m_List; }

private:
    int _GetSectionColumnWidth() const;

    PageSystemAssets_AssetSelector m_Selector { this };
    PageSystemAssets_AssetList m_List { *this };
    juce::String m_PendingName;

    JUCE_DECLARE_NON_COPYABLE(PageSystemAssets)
};

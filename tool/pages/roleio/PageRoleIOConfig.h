#pragma once

#include "foundation/MessageHandler.h"
#include "tool/pages/PageBase.h"
#include "tool/pages/SectionSelector.h"
#include "tool/pages/roleio/DeviceConfigPageEntries.h"
#include "tool/pages/roleio/PageRoleIOConfig_DefaultEditor.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelList.h"

#include <functional>
#include <memory>

/** The "ROLE & I/O SETTINGS" page: a column of four section selectors (roles, I/O settings, connect patches,
    device defaults) at the left, and at the right either the item list of the chosen entry or the
    device-defaults editor. It rebuilds from the open document on every change, follows working-mode changes
    and keeps the user on the page while wireless users lack a role or I/O setting. Message thread only. */
class PageRoleIOConfig : public PageBase, public SectionSelector::Listener, public MessageHandler
{
public:
    /** The selector slots, top to bottom. */
    enum SelectorIndex
    {
        SI_Roles = 0,
        SI_IOSettings = 1,
        SI_InterconnectPatches = 2,
        SI_DeviceDefaults = 3,
        SI_Count = 4
    };

    /** Builds the selector of the I/O-setting entries (slot 1) for the page; without one the page builds
        PageRoleIOConfig_DeviceIOSettings, and a factory that returns none leaves the slot empty. */
    using SelectorFactory = std::function<std::unique_ptr<SectionSelector>(SectionSelector::Listener*)>;

    explicit PageRoleIOConfig(SelectorFactory ioSettingsSelector = {});
    ~PageRoleIOConfig() override;

    bool CanSwitchToAnotherContext(bool checkContent) override;
    void OnSystemConfigDataChange() override;
    void OnPageActivated() override;
    void OnPageDeactivated() override;
    bool IsEditorPreventingContextSwitch(juce::String& reason) override;
    void OnResized(juce::Rectangle<int> area) override;

    void OnSectionSelectorChange(SectionSelector* selector) override;
    bool IsSectionChangeAllowed(SectionSelector* selector) override;

    void OnMessage(MessageBaseClass* message) override;

    /** The selector of a slot; null for an empty slot. */
    SectionSelector* GetSelector(int index) const noexcept { return m_Selectors[index]; }
    PageRoleIOConfig_PanelList& GetPanelList() noexcept { return m_PanelList; }
    PageRoleIOConfig_DefaultEditor& GetDefaultEditor() noexcept { return m_DefaultEditor; }
    juce::Viewport& GetSelectorViewport() noexcept { return m_Viewport; }

    static constexpr int SelectorGap = 7;
    static const char* const MissingUserText;
    static const char* const MissingUsersText;
    static const char* const MustBeAssignedText;

private:
    void _UpdateVisibility();
    /** Selects the roles selector's first visible entry (none when none is visible), when the page allows it. */
    void _SelectFirstRolesEntry();
    /** The wireless users that no wireless role, or no wireless front I/O setting, lists. */
    juce::StringArray _FindUnassignedWirelessUsers() const;
    int _GetSelectorColumnWidth() const;

    juce::OwnedArray<SectionSelector> m_Selectors; // four slots; an empty slot holds null
    juce::Component m_SelectorColumn;
    juce::Viewport m_Viewport;
    PageRoleIOConfig_PanelList m_PanelList;
    PageRoleIOConfig_DefaultEditor m_DefaultEditor;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig)
};

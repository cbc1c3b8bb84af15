#pragma once

#include "foundation/MessageHandler.h"
#include "tool/pages/SectionSelector.h"
#include "tool/pages/roleio/DeviceConfigPageEntries.h"

/** The connect-patch entry: the number of connect patches of the document and a plus button that adds a
    patch of its interconnect type and selects it in the page's item list. Message thread. */
class PageRoleIOConfig_InterconnectPatchItem : public SectionSelector_Item, public KButtonBase::Listener
{
public:
    PageRoleIOConfig_InterconnectPatchItem(int helpId, int entry, int deviceKind, int interconnectType);
    ~PageRoleIOConfig_InterconnectPatchItem() override;

    void OnSystemConfigDataChange(SystemFile::Ptr system) override;
    void buttonClicked(KButtonBase* button) override;

    int GetInterconnectType() const noexcept { return m_InterconnectType; }

    static constexpr int HelpId = 5400;

private:
    const int m_InterconnectType;
    SystemFile::Ptr m_SystemFile;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_InterconnectPatchItem)
};

/** The "MORVEK CONNECT PATCHES" selector; its entry is shown by its device kind, and a working-mode change
    re-evaluates it at once. Message thread. */
class PageRoleIOConfig_InterconnectPatches : public SectionSelector, public MessageHandler
{
public:
    explicit PageRoleIOConfig_InterconnectPatches(SectionSelector::Listener* listener);
    ~PageRoleIOConfig_InterconnectPatches() override;

    void OnMessage(MessageBaseClass* message) override;

protected:
    bool _DetermineItemVisibility(SectionSelector_Item* item) override;

private:
    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_InterconnectPatches)
};

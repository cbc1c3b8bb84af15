#pragma once

#include "foundation/MessageHandler.h"
#include "tool/pages/SectionSelector.h"
#include "tool/pages/roleio/DeviceConfigPageEntries.h"

/** A role entry of the "DEVICE ROLES" selector: the device kind's icon, the number of its roles in the
    document and a plus button that adds a role of that kind and selects it in the page's item list.
    Message thread. */
class PageRoleIOConfig_DeviceRoleItem : public SectionSelector_Item, public KButtonBase::Listener
{
public:
    /** An entry for DCPE_BeltpackRoles to DCPE_WirelessRoles. */
    explicit PageRoleIOConfig_DeviceRoleItem(int entry);
    ~PageRoleIOConfig_DeviceRoleItem() override;

    void OnSystemConfigDataChange(SystemFile::Ptr system) override;
    void buttonClicked(KButtonBase* button) override;

    static constexpr int HelpId = 5000;

private:
    SystemFile::Ptr m_SystemFile;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_DeviceRoleItem)
};

/** The "DEVICE ROLES" selector: one entry per device kind with roles, shown while the system uses the kind;
    a working-mode change re-evaluates the entries at once. Message thread. */
class PageRoleIOConfig_DeviceRoles : public SectionSelector, public MessageHandler
{
public:
    explicit PageRoleIOConfig_DeviceRoles(SectionSelector::Listener* listener);
    ~PageRoleIOConfig_DeviceRoles() override;

    void OnMessage(MessageBaseClass* message) override;

protected:
    bool _DetermineItemVisibility(SectionSelector_Item* item) override;

private:
    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_DeviceRoles)
};

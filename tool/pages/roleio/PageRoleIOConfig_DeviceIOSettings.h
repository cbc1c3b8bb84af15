#pragma once

#include "foundation/MessageHandler.h"
#include "tool/pages/SectionSelector.h"

/** The "DEVICE I/O SETTINGS" selector: the front and back I/O-setting entries of the device kinds the system
    uses; the speaker-station and desktop/wallmount back entries only while an option gives those stations
    rear ports to set. A working-mode change re-evaluates the entries at once. Message thread. */
class PageRoleIOConfig_DeviceIOSettings : public SectionSelector, public MessageHandler
{
public:
    /** The selector with its six entries, in the page's order. */
    explicit PageRoleIOConfig_DeviceIOSettings(SectionSelector::Listener* listener);
    ~PageRoleIOConfig_DeviceIOSettings() override;

    void OnMessage(MessageBaseClass* message) override;

    /** Whether the document offers the entry (the rule behind _DetermineItemVisibility). */
    static bool IsEntryOffered(const SystemFile& system, int entry, int deviceKind);

protected:
    bool _DetermineItemVisibility(SectionSelector_Item* item) override;

private:
    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_DeviceIOSettings)
};

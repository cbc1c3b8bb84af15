#pragma once

#include "foundation/MessageHandler.h"
#include "tool/pages/SectionSelector.h"

/** The "SYSTEM CONFIGURATION" selector: Global Settings, Talk To Many, Control, Program Input, Network Audio
    Output and Wireless App, each shown only while the document has its subject. It follows every document
    change on the bus, also while its page is not shown, so that a vanished entry is deselected at once.
    Message thread. */
class PageSystemConfig_EntrySelector : public SectionSelector, public MessageHandler
{
public:
    explicit PageSystemConfig_EntrySelector(SectionSelector::Listener* listener);
    ~PageSystemConfig_EntrySelector() override;

    /** The index of the entry with that id, or -1. */
    int FindEntryIndex(int entry) const;
    /** Whether the entry applies to the document in the working mode. */
    static bool IsEntryShown(const SystemFile& system, int entry, int workingMode);

    void OnMessage(MessageBaseClass* message) override;

protected:
    bool _DetermineItemVisibility(SectionSelector_Item* item) override;

private:
    JUCE_DECLARE_NON_COPYABLE(PageSystemConfig_EntrySelector)
};

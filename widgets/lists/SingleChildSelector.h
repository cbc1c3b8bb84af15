#pragma once

#include "widgets/lists/SingleChildSelectorItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A component in which at most one descendant item is selected; the selection follows the keyboard focus
    when the owner consents (CanSwitchToAnotherContext). Items inside a multi-column list are selected
    through that list. Keys pass on to the parents. Message thread. */
class SingleChildSelector : public juce::Component
{
public:
    ~SingleChildSelector() override;

    /** Whether the selection may move away from the current item. */
    virtual bool CanSwitchToAnotherContext() = 0;

    /** Selects the item (or nothing), with the owner's consent. */
    void Select(SingleChildSelectorItem* item);

    bool keyPressed(const juce::KeyPress& key) override;

    SingleChildSelectorItem* GetSelected() const;

private:
    juce::WeakReference<juce::Component> m_Selected;
};

#pragma once

#include "widgets/buttons/KButtonBase.h"

/** A row of toolkit buttons that acts as a tab strip: a click presses its button, releases the others and
    broadcasts a change (asynchronously); the owner reads GetSelectedID and shows the matching page. Each
    button's id is its "BBID" property. The bar owns its buttons. Message thread. */
class ButtonBar : public ShadowedComponent, public juce::ChangeBroadcaster, public KButtonBase::Listener
{
public:
    ButtonBar();
    ~ButtonBar() override;

    /** Takes the button and gives it the id. */
    void Add(int id, KButtonBase* button);

    /** Presses the first visible button from the one with this id onwards (none when there is none);
        broadcasts nothing. */
    void SetSelectedID(int id);

    int GetSelectedID() const { return m_SelectedID; }
    int GetSelectedIndex() const { return m_SelectedIndex; }
    const juce::OwnedArray<KButtonBase>& GetButtons() const { return m_Buttons; }

    void buttonClicked(KButtonBase* button) override;
    void resized() override;

private:
    juce::OwnedArray<KButtonBase> m_Buttons;
    int m_SelectedID = 0;
    int m_SelectedIndex = -1;

    JUCE_DECLARE_NON_COPYABLE(ButtonBar)
};

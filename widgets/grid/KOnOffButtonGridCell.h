#pragma once

#include "widgets/base/EditionCallbackCaller.h"
#include "widgets/grid/KGridCell.h"
#include "widgets/buttons/KOnOffButton.h"

/** A form row holding an on/off switch; every click is reported at once to the page's EditionCallback with
    the cell as source. The page reads and sets the state through GetButton(). Message thread. */
class KOnOffButtonGridCell : public KGridCell, public EditionCallbackSource, public KButtonBase::Listener
{
public:
    KOnOffButtonGridCell(EditionCallback* callback, const juce::String& caption, const juce::String& onText,
                         const juce::String& offText, int helpId);
    ~KOnOffButtonGridCell() override;

    void resized() override;
    int GetExpectedHeight(int width) override;
    void SetSelected(bool selected) override;
    void buttonClicked(KButtonBase* button) override;

    KOnOffButton& GetButton() { return m_Button; }

private:
    EditionCallbackCaller m_Caller;
    KOnOffButton m_Button;

    JUCE_DECLARE_NON_COPYABLE(KOnOffButtonGridCell)
};

#pragma once

#include "widgets/base/EditionCallbackCaller.h"
#include "widgets/grid/KGridCell.h"
#include "widgets/buttons/KTickButton.h"

/** A form row holding a tick box; every click is reported at once to the page's EditionCallback with the
    cell as source. The page reads and sets the state through GetButton(). Message thread. */
class KTickButtonGridCell : public KGridCell, public EditionCallbackSource, public KButtonBase::Listener
{
public:
    KTickButtonGridCell(EditionCallback* callback, const juce::String& caption, int helpId);
    ~KTickButtonGridCell() override;

    void resized() override;
    int GetExpectedHeight(int width) override;
    void SetSelected(bool selected) override;
    void buttonClicked(KButtonBase* button) override;

    KTickButton& GetButton() { return m_Button; }

private:
    EditionCallbackCaller m_Caller;
    KTickButton m_Button;

    JUCE_DECLARE_NON_COPYABLE(KTickButtonGridCell)
};

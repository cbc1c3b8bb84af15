#pragma once

#include "widgets/grid/KGridCell.h"
#include "widgets/buttons/RadioButtons.h"

/** A form row holding radio buttons; a choice reaches the page's OnChange with the cell as source.
    Message thread. */
class RadioButtonsGridCell : public KGridCell, public EditionCallbackSource
{
public:
    RadioButtonsGridCell(EditionCallback* callback, const juce::String& caption, int helpId)
        : m_RadioButtons(callback, this, caption, helpId)
    {
        addAndMakeVisible(m_RadioButtons);
    }

    void resized() override { m_RadioButtons.setBounds(20, 0, getWidth() - 40, getHeight()); }
    int GetExpectedHeight(int) override { return 35; }
    void SetSelected(bool) override {}

    RadioButtons& GetRadioButtons() { return m_RadioButtons; }

private:
    RadioButtons m_RadioButtons;

    JUCE_DECLARE_NON_COPYABLE(RadioButtonsGridCell)
};

/*
 * Connects an on/off button to the page's callback: the cell listens to the button and passes each
 * click to its caller object, which was given the cell as source.
 */
#include "widgets/grid/KOnOffButtonGridCell.h"

#include "widgets/look/ColourPalette.h"

KOnOffButtonGridCell::KOnOffButtonGridCell(EditionCallback* callback, const juce::String& caption,
                                           const juce::String& onText, const juce::String& offText, int helpId)
    : m_Button(caption, onText, offText, CPID_WidgetOptionContent_Fg, CPID_Transparent, helpId)
{
    m_Caller.m_Callback = callback;
    m_Caller.m_Source = this;
    // Set so that a click is passed on without the caller's delay.
    m_Caller.m_Throttled = false;
    m_Button.addListener(this);
    addAndMakeVisible(m_Button);
}

KOnOffButtonGridCell::~KOnOffButtonGridCell()
{
    // Ends the registration made in the constructor while button and cell are both still whole.
    m_Button.removeListener(this);
}

void KOnOffButtonGridCell::resized()
{
    m_Button.setBounds(kCellMargin, 0, getWidth() - 2 * kCellMargin, getHeight());
}

int KOnOffButtonGridCell::GetExpectedHeight(int)
{
    return kOneLineCellHeight;
}

void KOnOffButtonGridCell::SetSelected(bool) {}

void KOnOffButtonGridCell::buttonClicked(KButtonBase*)
{
    m_Caller.Notify();
}

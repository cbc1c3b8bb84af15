/*
 * Turns a click on the tick box into a report: the cell listens to its button, and buttonClicked
 * passes the event on through the caller set up in the constructor.
 */
#include "widgets/grid/KTickButtonGridCell.h"

#include "widgets/look/ColourPalette.h"

KTickButtonGridCell::KTickButtonGridCell(EditionCallback* callback, const juce::String& caption, int helpId)
    : m_Button(caption, CPID_WidgetOptionContent_Fg, helpId)
{
    m_Caller.m_Callback = callback;
    m_Caller.m_Source = this;
    m_Caller.m_Throttled = false;
    // Registered after the caller has its callback and source; the destructor takes the
    // registration back.
    m_Button.addListener(this);
    addAndMakeVisible(m_Button);
}

KTickButtonGridCell::~KTickButtonGridCell()
{
    m_Button.removeListener(this);
}

void KTickButtonGridCell::resized()
{
    m_Button.setBounds(kCellMargin, 0, getWidth() - 2 * kCellMargin, getHeight());
}

int KTickButtonGridCell::GetExpectedHeight(int)
{
    return kOneLineCellHeight;
}

void KTickButtonGridCell::SetSelected(bool) {}

void KTickButtonGridCell::buttonClicked(KButtonBase*)
{
    m_Caller.Notify();
}

/*
 * Shows one label across the row between the side margins, at a fixed height whatever width is
 * offered.
 */
#include "widgets/grid/KTitleGridCell.h"

#include "widgets/look/ColourPalette.h"

KTitleGridCell::KTitleGridCell(const juce::String& title) : m_Label(title)
{
    m_Label.colourID = CPID_SelectedWidgetTitle_Fg;
    // A new component is 0 wide, so without the lower limit the width would be negative here.
    m_Label._SetArrangement(juce::jmax(0, getWidth() - 2 * kCellMargin));
    addAndMakeVisible(m_Label);
}

KTitleGridCell::~KTitleGridCell() = default;

void KTitleGridCell::resized()
{
    m_Label.setBounds(kCellMargin, 0, juce::jmax(0, getWidth() - 2 * kCellMargin), getHeight());
}

int KTitleGridCell::GetExpectedHeight(int)
{
    return kOneLineCellHeight;
}

void KTitleGridCell::SetSelected(bool) {}

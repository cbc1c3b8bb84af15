/*
 * Wraps a FlatList as a form cell: the constructor sets up caption and colours, and the selection
 * is written to and read from the list's tree by internal name. The list is given the cell as its
 * edit source.
 */
#include "widgets/grid/FlatListGridCell.h"

#include "widgets/look/ColourPalette.h"

namespace
{
constexpr int kFlatListCellRowHeight = 35;
} // namespace

FlatListGridCell::FlatListGridCell(EditionCallback* callback, const juce::String& caption, int helpId, int, int)
    : m_List(callback, this, helpId)
{
    m_List.GetCaption().colourID = CPID_WidgetOptionContent_Fg;
    m_List.GetCaption().text = caption;
    m_List.addAndMakeVisible(m_List.GetCaption());
    m_List.SetEmptyBoxColour(juce::Colour(0xFF8A9699));
    // JUCE paints nothing behind an opaque component, so the flag is set only when a background
    // colour is assigned and has full alpha.
    m_List.setOpaque(m_List.m_BackgroundColourId >= 0
                     && m_List.findColour(m_List.m_BackgroundColourId).getAlpha() == 0xFF);
    addAndMakeVisible(m_List);
}

void FlatListGridCell::SetInternalNames(const juce::StringArray& names)
{
    if (m_List.GetRows().isEmpty())
        return;
    // The old ticks go first, so the given names replace the selection instead of adding to it.
    // Group headers are updated after all items are ticked.
    FlatList::_ClearSelection(m_List.GetTree());
    for (const juce::String& name : names)
        FlatList::_SelectInternalName(m_List.GetTree(), name);
    FlatList::_UpdateGroupHeaderSelection(m_List.GetTree());
    m_List.repaint();
    m_List.GetListBox().repaint();
}

juce::StringArray FlatListGridCell::GetSelectedInternalNames()
{
    juce::StringArray names;
    FlatList::_FindSelectedInternalNames(m_List.GetTree(), names);
    return names;
}

int FlatListGridCell::GetExpectedHeight(int)
{
    // The list box must use the same row height as the calculation below, or its rows would not
    // match the cell.
    m_List.GetListBox().setRowHeight(kFlatListCellRowHeight);
    m_List.GetListBox().updateContent();
    // Room for at least four rows is kept: an empty list asks for 140 pixels, six rows for 210.
    return kFlatListCellRowHeight * juce::jmax(m_List.getNumRows(), 4);
}

void FlatListGridCell::SetSelected(bool) {}

void FlatListGridCell::resized()
{
    m_List.setBounds(20, 0, getWidth() - 40, getHeight());
}

#pragma once

#include "widgets/lists/VariableHeightItemBase.h"
#include "widgets/lists/VariableHeightItemListBoxModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A vertical list of rows of individual heights, stacked with a fixed spacing inside a viewport; hidden
    rows take no room. Rows come from the model; the list owns them. Message thread. */
class VariableHeightItemListBox : public juce::Viewport
{
public:
    explicit VariableHeightItemListBox(const juce::String& name);
    ~VariableHeightItemListBox() override;

    /** Refreshes every row from the model, drops surplus rows and lays the rows out. */
    void UpdateContent();

    /** Refreshes one row from the model. */
    void _UpdateRowComponent(int row, bool selected);

    /** Without a model: appends a row, which the list then owns; lay the rows out afterwards. */
    void Add(VariableHeightItemBase* row);

    /** Without a model: deletes every row. */
    void Clear();

    /** Lays the visible rows out for the visible width and sizes the content to them. */
    void RecalcViewportSize();

    void resized() override;
    void enablementChanged() override;

    int GetNumRowComponents() const { return m_Rows.size(); }
    VariableHeightItemBase* GetRowComponent(int row) const { return m_Rows[row]; }
    juce::Component& GetContent() { return m_Content; }

    VariableHeightItemListBoxModel* m_Model = nullptr;
    int m_RowSpacing = 0;
    int m_SelectedRow = -1;

private:
    int _TotalHeight(int width, juce::Array<int>* heights);

    juce::OwnedArray<VariableHeightItemBase> m_Rows;
    juce::Component m_Content;

    JUCE_DECLARE_NON_COPYABLE(VariableHeightItemListBox)
};

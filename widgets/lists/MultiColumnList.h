#pragma once

#include "widgets/lists/MultiColumnListBoxModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A model-driven item list laid out in as many columns as fit, in row order or column order, with optional
    group headers and one selected item that the model must accept. Message thread. */
class MultiColumnList : public juce::Viewport
{
public:
    class ContentComponent : public juce::Component
    {
    public:
        struct PlaceHolder
        {
            ~PlaceHolder() { delete component; }

            int index = 0;
            juce::Component* component = nullptr; // owned
            juce::Rectangle<int> bounds;
            int groupId = 0;
            int column = 0;
            int row = 0;
        };

        explicit ContentComponent(MultiColumnListBoxModel* model);
        ~ContentComponent() override;

        /** Lays every item out for the width and height; owners call it after their data changed. */
        void UpdateSize(int width, int height);

        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDoubleClick(const juce::MouseEvent& e) override;
        void paint(juce::Graphics& g) override;
        void paintOverChildren(juce::Graphics& g) override;

        int GetColumnCount() const { return m_ColumnCount; }
        int GetColumnWidth() const { return m_ColumnWidth; }
        int GetRowCount() const { return m_RowCount; }
        const juce::OwnedArray<PlaceHolder>& GetPlaceHolders() const { return m_PlaceHolders; }
        const juce::Array<int>& GetHeaderPositions() const { return m_HeaderPositions; }
        const juce::Array<int>& GetHeaderGroups() const { return m_HeaderGroups; }

        int m_RowHeight = 20;
        int m_ItemWidth = 150;
        bool m_RowOrder = false;
        int m_SelectedIndex = -1;
        juce::HashMap<int, juce::String> m_GroupNames { 101 };

    private:
        friend class MultiColumnList;

        int _PlaceHolderAt(juce::Point<int> position) const;
        void _Select(int index);

        MultiColumnListBoxModel* m_Model;
        int m_ColumnCount = 0;
        int m_ColumnWidth = 0;
        int m_RowCount = 0;
        juce::OwnedArray<PlaceHolder> m_PlaceHolders;
        juce::Array<int> m_HeaderPositions;
        juce::Array<int> m_HeaderGroups;
    };

    explicit MultiColumnList(MultiColumnListBoxModel* model);
    ~MultiColumnList() override;

    void resized() override;
    void paintOverChildren(juce::Graphics& g) override;

    /** Selects an item (with the model's consent) and scrolls it into view. */
    void SetSelected(int index);

    /** Selects the item whose component is or contains the component; with none found, clears the selection. */
    void SelectItemOwningComponent(juce::Component* component);

    ContentComponent content;
    juce::String m_EmptyListText;

private:
    void _ScrollToSelected();

    JUCE_DECLARE_NON_COPYABLE(MultiColumnList)
};

#pragma once

#include "widgets/look/KLabel.h"
#include "widgets/buttons/KTitleBar.h"
#include "widgets/lists/VariableHeightItemListBox.h"

/** A collapsible list: a title bar with the open/close chevron above a variable-height list box, with an
    optional header component and a message shown while the list is empty. It starts open. The owner gives
    the list box its model, sets the title and the empty-list text. Message thread. */
class StackableList : public juce::Component
{
public:
    explicit StackableList(const juce::String& name);
    ~StackableList() override;

    /** The height the list needs: title, spacing and, while open, header, rows and the empty-list message. */
    int GetExpectedHeight();

    /** Refreshes the rows and shows or hides the empty-list message (re-laying out the container when that
        changes). */
    void UpdateContent();

    bool IsOpen() const { return m_TitleBar.m_OpenCloseButton.getToggleState(); }

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    KTitleBar m_TitleBar;
    juce::Component* m_Header = nullptr;
    VariableHeightItemListBox m_ListBox;
    KLabel m_EmptyListLabel;

private:
    /** Hears the title bar: the chevron opens or closes the list. */
    struct LocalListener : KTitleBar::Listener
    {
        explicit LocalListener(StackableList& list) : m_List(list) {}
        void OnTitleBar_ToggleOpenState() override;
        StackableList& m_List;
    };

    void _RelayoutContainer();

    LocalListener m_LocalListener { *this };

    JUCE_DECLARE_NON_COPYABLE(StackableList)
};

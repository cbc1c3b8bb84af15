#pragma once

#include "widgets/base/EditionCallbackCaller.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/look/KDrawable.h"
#include "foundation/KDropdownListItem.h"
#include "widgets/look/KLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The multiple-choice check list: a tree of KDropdownListItem shown as one scrolling column of rows, each
    with a three-state box, its text indented by depth and an optional picture. A click ticks or unticks a
    row with everything below it; group rows show whether all, some or none of their children are ticked.
    The selection lives in the items; every click is reported at once. Message thread. */
class FlatList : public juce::Component, public juce::ListBoxModel, public EditionCallbackSource
{
public:
    using ItemArray = juce::ReferenceCountedArray<KDropdownListItem>;

    /** A null source reports the list itself. */
    FlatList(EditionCallback* callback, EditionCallbackSource* source, int helpId);
    ~FlatList() override;

    /** Shows a new tree (the items keep their selection states). */
    void Update(KDropdownListItemCollection::Ptr items);

    // Tree operations; a null array is an empty one.
    void _BuildFlatList(ItemArray* items, KDropdownListItem* parent);
    static void _ClearSelection(ItemArray* items);
    static void _ChangeSelection(ItemArray* items, KDropdownListItem::SelectedStatus state);
    static bool _SelectID(ItemArray* items, int id);
    static bool _SelectInternalName(ItemArray* items, const juce::String& name);
    static KDropdownListItem::SelectedStatus _UpdateGroupHeaderSelection(ItemArray* items);
    static void _FindSelectedIDs(ItemArray* items, juce::Array<int>& ids);
    static void _FindSelectedInternalNames(ItemArray* items, juce::StringArray& names);

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& e) override;

    /** Writes 35 x max(rows, 4) into the first argument. */
    void getIdealSize(int& height, int& unused);

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** The tree shown (null before Update). */
    ItemArray* GetTree() const { return m_Items.get(); }
    const KDropdownListItemCollection& GetRows() const { return m_Rows; }
    juce::ListBox& GetListBox() { return m_ListBox; }
    KLabel& GetCaption() { return m_Caption; }
    /** Recolours the empty box. */
    void SetEmptyBoxColour(juce::Colour colour);

    int m_BackgroundColourId;
    bool m_PlainRows = false;
    bool m_KeepOneSelected = true;

private:
    struct BoxPicture
    {
        std::unique_ptr<KDrawable> drawable;
        juce::AffineTransform fit;
    };

    void _DrawBox(juce::Graphics& g, const BoxPicture& box, float dx) const;

    EditionCallbackCaller m_Caller;
    KDropdownListItemCollection::Ptr m_Items;
    KDropdownListItemCollection m_Rows;
    KLabel m_Caption;
    juce::ListBox m_ListBox;
    BoxPicture m_EmptyBox, m_TickedBox, m_PartialBox;
    juce::Rectangle<float> m_CheckBoxArea;
    std::unique_ptr<HelpHandler> m_HelpHandler;

    JUCE_DECLARE_NON_COPYABLE(FlatList)
};

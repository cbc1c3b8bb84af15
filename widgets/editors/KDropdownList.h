#pragma once

#include "widgets/base/EditionCallbackCaller.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/look/KDrawable.h"
#include "foundation/KDropdownListItem.h"
#include "widgets/look/KIcon.h"
#include "widgets/look/KLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A captioned drop-down through which a page lets the user pick one item of an item tree: a caption at the
    left, an optional icon showing the chosen item's picture, and a box whose menu is built from the tree each
    time it opens (groups as sub-menus, disabled entries dimmed, two-line and picture-only entries, quiet-mode
    colours). A choice made in the menu is selected and reported to the owner; the operations the page calls
    never report. The owner reads the choice from combo.selectedItem. Message thread. */
class KDropdownList : public juce::Component, public EditionCallbackSource
{
public:
    /** With a null source the list reports itself. The last argument is not used. */
    KDropdownList(EditionCallback* callback, EditionCallbackSource* source, bool allowNone, bool showIcon,
                  const juce::String& caption, int captionColourID, int helpId, int unused = 0);
    ~KDropdownList() override;

    /** Offers another tree, unless it equals the current one; the selection follows its id into it. */
    void Update(KDropdownListItemCollection::Ptr newCollection);

    /** Selects the item with the id; a negative id, no tree or no such item leaves nothing selected. */
    void SetID(int id);

    /** Selects the first item whose display text is the text; otherwise nothing. */
    void SetDisplayText(const juce::String& text);

    /** The text the box shows while nothing is selected. */
    void SetTextWhenNoneSelected(const juce::String& text);

    /** Puts the prefix in front of the shown text of a selected item whose id lies in the range (start
        inclusive, end exclusive); the first matching range counts. The menu never shows prefixes. */
    void SetPrefixForIDRange(juce::Range<int> range, const juce::String& prefix);

    /** Whether an empty selection is accepted: the menu then offers "None", and an enabled list without a
        selection is not outlined in the error colour. Redraws the outline at once. */
    void SetEmptySelectionAccepted(bool accepted);

    void paint(juce::Graphics& g) override;
    void resized() override;
    /** A disabled list is never outlined. */
    void enablementChanged() override;

    /** The box with its menu. */
    class MyCombobox : public juce::Component
    {
    public:
        struct RangePrefixItem
        {
            juce::Range<int> range;
            juce::String prefix;
        };

        /** The box itself; opening it builds the menu from the tree. */
        class HackedComboBox : public juce::ComboBox
        {
        public:
            explicit HackedComboBox(MyCombobox& combo);
            void showPopup() override;

            MyCombobox* owner;
        };

        /** One menu entry: a text of one or two lines ("|" breaks), or a picture alone. Only its own mouse
            press chooses it, so that a click on a group entry can be told apart from hovering it. */
        class MenuItemComponent : public juce::PopupMenu::CustomComponent
        {
        public:
            MenuItemComponent();
            ~MenuItemComponent() override;

            void mouseDown(const juce::MouseEvent& e) override;
            void paint(juce::Graphics& g) override;
            void getIdealSize(int& idealWidth, int& idealHeight) override;

            int imageID = 0;
            std::unique_ptr<KDrawable> image;
            bool imageOnly = false;
            juce::String text;
            bool separatorAbove = false;
            bool isSelection = false;
            bool hasSubMenu = false;
            bool quietMode = false;

        private:
            JUCE_DECLARE_NON_COPYABLE(MenuItemComponent)
        };

        MyCombobox(KDropdownList& list, bool allowNoneEntry);
        ~MyCombobox() override;

        /** Selects by configuration item name among the ids of the range (an empty range: any id). Without
            a tree the box shows the name itself. */
        void SetInternalName(const juce::String& name, juce::Range<int> idRange);

        /** Re-derives the box colours from the selection; pages call it when their row changes look. */
        void RefreshColour();

        /** Called when the menu has closed, with its result (0: dismissed without a choice). */
        static void KDropdownListPopupMenuFinishedCallback(int result, MyCombobox* combo);

        void paintOverChildren(juce::Graphics& g) override;
        void resized() override;

        KDropdownList* owner;
        HackedComboBox innerComboBox;
        KDropdownListItemCollection::Ptr collection;
        KDropdownListItem::Ptr selectedItem;
        std::unique_ptr<KDrawable> selectedImage;
        bool allowNone;
        bool noneSelected = false;
        juce::String textWhenNoneSelected;
        juce::Array<RangePrefixItem> rangePrefixes;

    private:
        friend class KDropdownList;
        friend class KDropdownListGridCell;

        /** Adds one entry per visible item of the array to the menu, groups as sub-menus. */
        void _SetupMenu(juce::PopupMenu& menu, const juce::ReferenceCountedArray<KDropdownListItem>& items);

        /** Shows the item (or no selection) in the box and the icon. */
        void _SetSelectedListItem(KDropdownListItem::Ptr item);

        /** The outline after a new tree or name: the error colour for an empty selection that is not allowed. */
        void _UpdateOutline();

        void _SetTextWhenNothingSelected(const juce::String& text);

        bool m_QuietColoursShown = false;

        JUCE_DECLARE_NON_COPYABLE(MyCombobox)
    };

    EditionCallbackCaller editionCaller;
    KLabel captionLabel;
    int captionColourID;
    float labelWidthFraction = 0.5f;
    int textColourID;
    int backgroundColourID;
    KIcon icon;
    MyCombobox combo;
    juce::Colour defaultOutlineColour;
    HelpHandler helpHandler;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KDropdownList)
};

#pragma once

#include "widgets/buttons/KTitleBar.h"
#include "widgets/editors/KDropdownList.h"
#include "widgets/grid/KGrid.h"
#include "widgets/grid/KGridCell.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/look/KLabel.h"

/** One line of a connect patch's audio or control lists: the line's number (at the left of a line into the
    system, at the right of a line out of it) and a drop-down of what the line carries. Clicks on the line or
    its children, choices and the opening of the drop-down go to the owner. Message thread. */
class PageRoleIOConfig_PanelEditor_InterconnectPatch_Line : public KGridCell,
                                                            public EditionCallback,
                                                            public EditionCallbackSource
{
public:
    /** The lists that hold lines. */
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void OnLineClicked(PageRoleIOConfig_PanelEditor_InterconnectPatch_Line& line) = 0;
        virtual void OnLineChosen(PageRoleIOConfig_PanelEditor_InterconnectPatch_Line& line) = 0;
        virtual void OnLineOpening(PageRoleIOConfig_PanelEditor_InterconnectPatch_Line&) {}
    };

    /** An audio line's drop-down is 25 pixels high; a control line's takes the line's height. */
    PageRoleIOConfig_PanelEditor_InterconnectPatch_Line(Owner& owner, int number, bool intoSystem, int helpId,
                                                        bool fullHeightDropdown);
    ~PageRoleIOConfig_PanelEditor_InterconnectPatch_Line() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void resized() override;
    int GetExpectedHeight(int) override { return LineHeight; }
    void SetSelected(bool selected) override;
    void OnChange(EditionCallbackSource* source) override;
    void OnPreEditing(EditionCallbackSource* source) override;

    int GetNumber() const noexcept { return m_Number; }
    bool IsSelected() const noexcept { return m_Selected; }
    bool IsIntoSystem() const noexcept { return m_IntoSystem; }

    /** Offers a new collection (kept by the line) and shows nothing chosen. */
    void SetCollection(KDropdownListItemCollection::Ptr collection);
    const KDropdownListItemCollection::Ptr& GetCollection() const noexcept { return m_Collection; }
    /** The chosen item, or null. */
    KDropdownListItem::Ptr GetChosenItem() const { return m_Dropdown.combo.selectedItem; }
    KDropdownList& GetDropdown() noexcept { return m_Dropdown; }
    KLabel& GetNumberLabel() noexcept { return m_NumberLabel; }

    static constexpr int LineHeight = 35;
    /** The look-and-feel's standard row height at the normal scale: the height of the lists' title bars. */
    static constexpr int RowHeight = 42;

    /** Both patch parts stack a title bar over each of their two grids (floating text at x 20) and give each
        grid its expected height; the floating text of the titles becomes the two texts. */
    static void LayOutLists(int width, KTitleBar& firstTitle, KGrid& first, KTitleBar& secondTitle, KGrid& second);
    static void SetListTitle(KTitleBar& title, const juce::String& text);
    /** Draws the arrow of each list across its vertical middle, between the numbers and the drop-downs: into
        the drop-downs for the first list, out of them for the second. */
    static void PaintListArrows(juce::Graphics& g, juce::Component& owner, KGrid& first, KGrid& second);

private:
    Owner& m_Owner;
    const int m_Number;
    const bool m_IntoSystem;
    const bool m_FullHeightDropdown;
    KLabel m_NumberLabel;
    KDropdownList m_Dropdown;
    HelpHandler m_HelpHandler;
    KDropdownListItemCollection::Ptr m_Collection;
    bool m_Selected = false;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_InterconnectPatch_Line)
};

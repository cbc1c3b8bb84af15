/*
 * Lays out and colours one numbered connection line and passes its events to the owner, which
 * decides what a click, a choice or an opening means. The drop-down reports to the line through
 * OnChange and OnPreEditing, and the line forwards itself, so the owner can read the number and
 * the chosen item from it. Choices come in through SetCollection. The static helpers serve panels
 * that stack two such lists, and their arrow arithmetic depends on the offsets used in resized().
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_InterconnectPatch_Line.h"

#include "widgets/look/ColourPalette.h"

namespace
{
constexpr int kNumberSize = 25;
constexpr int kAudioDropdownHeight = 25;
} // namespace

PageRoleIOConfig_PanelEditor_InterconnectPatch_Line::PageRoleIOConfig_PanelEditor_InterconnectPatch_Line(
    Owner& owner, int number, bool intoSystem, int helpId, bool fullHeightDropdown)
    : m_Owner(owner), m_Number(number), m_IntoSystem(intoSystem), m_FullHeightDropdown(fullHeightDropdown),
      m_Dropdown(this, this, true, false, {}, CPID_WidgetOptionContent_Fg, helpId), m_HelpHandler(this, helpId)
{
    // Lines are numbered from 0 in the code and from 1 on screen, so number 0 reads "1".
    m_NumberLabel.text = juce::String(number + 1);
    m_NumberLabel.justification = juce::Justification::centred;
    m_Dropdown.SetEmptySelectionAccepted(true);
    addAndMakeVisible(m_NumberLabel);
    addAndMakeVisible(m_Dropdown);
    // A press anywhere on the line selects it, also on the drop-down that opens.
    m_NumberLabel.addMouseListener(this, true);
    m_Dropdown.addMouseListener(this, true);
    SetSelected(false);
}

PageRoleIOConfig_PanelEditor_InterconnectPatch_Line::~PageRoleIOConfig_PanelEditor_InterconnectPatch_Line()
{
    // Members are destroyed after this body, so both children still exist and the line can be
    // taken off their listener lists.
    m_NumberLabel.removeMouseListener(this);
    m_Dropdown.removeMouseListener(this);
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_Line::mouseDown(const juce::MouseEvent&)
{
    m_Owner.OnLineClicked(*this);
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_Line::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int dropdownHeight = m_FullHeightDropdown ? h : juce::jmin(h, kAudioDropdownHeight);
    const int dropdownY = (h - dropdownHeight) / 2;
    const int numberY = (h - kNumberSize) / 2;
    // At width 400 a line into the system has its number at 20 to 45 and its drop-down at 200 to
    // 380; a line out of it has the drop-down at 20 to 200 and the number at 355 to 380. The jmax
    // keeps the drop-down's width from going negative on a very narrow line.
    if (m_IntoSystem)
    {
        m_NumberLabel.setBounds(20, numberY, kNumberSize, kNumberSize);
        m_Dropdown.setBounds(w / 2, dropdownY, juce::jmax(0, w - 20 - w / 2), dropdownHeight);
    }
    else
    {
        m_Dropdown.setBounds(20, dropdownY, juce::jmax(0, w / 2 - 20), dropdownHeight);
        m_NumberLabel.setBounds(w - 45, numberY, kNumberSize, kNumberSize);
    }
    // Takes the label's new width, so it has to follow setBounds.
    m_NumberLabel._SetArrangement(m_NumberLabel.getWidth());
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_Line::SetSelected(bool selected)
{
    m_Selected = selected;
    const int colour = selected ? CPID_White : CPID_WidgetContent_Fg;
    m_NumberLabel.colourID = colour;
    m_Dropdown.textColourID = colour;
    // Comes after textColourID is set, so that the refresh can pick up the new colour.
    m_Dropdown.combo.RefreshColour();
    resized();
    repaint();
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_Line::OnChange(EditionCallbackSource*)
{
    m_Owner.OnLineChosen(*this);
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_Line::OnPreEditing(EditionCallbackSource*)
{
    m_Owner.OnLineOpening(*this);
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_Line::SetCollection(KDropdownListItemCollection::Ptr collection)
{
    m_Collection = std::move(collection);
    // A fresh tree each time: the enablement is worked out on the line's own collection.
    m_Dropdown.combo.selectedItem = nullptr;
    m_Dropdown.combo.collection = nullptr;
    m_Dropdown.Update(m_Collection);
    // Set after Update, so that the empty choice applies to the new collection and not to the one
    // just dropped.
    m_Dropdown.SetID(-1);
}

//==============================================================================
void PageRoleIOConfig_PanelEditor_InterconnectPatch_Line::LayOutLists(int width, KTitleBar& firstTitle, KGrid& first,
                                                                      KTitleBar& secondTitle, KGrid& second)
{
    // y runs down the stack: with a first grid 70 high, the titles land at 0 and 112 and the grids
    // at 42 and 154.
    int y = 0;
    for (auto [title, grid] : { std::pair<KTitleBar*, KGrid*> { &firstTitle, &first },
                                std::pair<KTitleBar*, KGrid*> { &secondTitle, &second } })
    {
        title->setBounds(0, y, width, RowHeight);
        for (auto* text : title->m_FloatingTexts)
            text->x = 20;
        y += RowHeight;
        const int height = grid->GetExpectedHeight(width);
        grid->setBounds(0, y, width, height);
        y += height;
    }
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_Line::SetListTitle(KTitleBar& title, const juce::String& text)
{
    // The floating text is created on the first call and reused afterwards, so repeated calls
    // don't pile up texts in the title.
    if (title.m_FloatingTexts.isEmpty())
        title.AddFloatingText(text);
    title.m_FloatingTexts.getFirst()->text = text;
    title.m_FloatingTexts.getFirst()->x = 20;
    title.repaint();
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_Line::PaintListArrows(juce::Graphics& g, juce::Component& owner,
                                                                          KGrid& first, KGrid& second)
{
    const int width = owner.getWidth();
    // The arithmetic fits lines half as wide as the owner, with a as the gap between number and
    // drop-down. At owner width 400 such a line is 200 wide, its number ends at 45 and its
    // drop-down starts at 100, so a is 55. Below width 184 there is no gap and nothing is drawn.
    const int a = width / 4 - 45;
    if (a <= 0)
        return;
    // The arrow takes half the gap and is centred in it: with a = 55 it runs from 59 to 86. A
    // change to the offsets in resized() needs the same change here.
    const int x0 = (a - a / 2) / 2 + 45;
    g.setColour(owner.findColour(CPID_WidgetContent_Fg));
    const auto arrow = [&g](int fromX, int toX, int y) {
        g.drawArrow(juce::Line<float>((float) fromX, (float) y, (float) toX, (float) y), 2.0f, 10.0f, 10.0f);
    };
    if (first.isVisible() && first.getHeight() > 0)
        arrow(x0, x0 + a / 2, first.getY() + first.getHeight() / 2);
    // Mirrors the first arrow within the half width, from 114 to 141 at owner width 400, because
    // these lines have the drop-down on the left.
    if (second.isVisible() && second.getHeight() > 0)
        arrow(width / 2 - x0 - a / 2, width / 2 - x0, second.getY() + second.getHeight() / 2);
}

/*
 * Builds one page that shows the toolkit's form cells and buttons in their on, off, disabled and
 * focused states. The constructor fills a two-column grid through small helper lambdas, puts a row
 * of buttons and a label above it, and sets the size last, which runs the layout. The page owns
 * its cells and passes plain pointers to the grid. Keyboard focus is not part of construction: the
 * free functions at the end cast a generic component back to this page, then set the focus or ask
 * whether it has arrived.
 */
#include "tests/support/gallery/GalleryPages.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/look/ImageResources.h"
#include "widgets/grid/KGrid.h"
#include "widgets/look/KLabel.h"
#include "widgets/grid/KOnOffButtonGridCell.h"
#include "widgets/buttons/KTextButton.h"
#include "widgets/grid/KTickButtonGridCell.h"
#include "widgets/grid/RadioButtonsGridCell.h"
#include "widgets/buttons/SVGButton.h"

#include <memory>
#include <vector>

namespace gallery
{
namespace
{
/** A title cell that opens a group in the form. */
class TitleCell : public KGridCell
{
public:
    explicit TitleCell(const juce::String& text)
    {
        m_Label.text = text;
        m_Label.colourID = CPID_WidgetTitle_Fg;
        addAndMakeVisible(m_Label);
        m_TopSeparator = true;
    }
    void resized() override { m_Label.setBounds(20, 0, getWidth() - 40, getHeight()); }
    // The same 35 at whatever width is offered, since the caption takes the full height of the
    // cell and does not wrap here.
    int GetExpectedHeight(int) override { return 35; }
    void SetSelected(bool) override {}

private:
    KLabel m_Label;
};

// The page passes itself to its cells as their EditionCallback, so it has to outlive them; as they
// are its own members, it does.
class FormPage : public juce::Component, public EditionCallback
{
public:
    FormPage()
    {
        // Each helper creates a cell, sets its state, gives the grid a plain pointer and then
        // moves ownership into m_Cells. The pointer stays good after the move because the cell
        // itself stays where it is on the heap.
        auto addOnOff = [this](int column, const juce::String& caption, bool on, bool enabled) {
            auto cell = std::make_unique<KOnOffButtonGridCell>(this, caption, "ON", "OFF", 0);
            cell->GetButton().setToggleState(on);
            cell->setEnabled(enabled);
            m_Grid.AddCellToColumn(column, cell.get(), 1);
            m_Cells.push_back(std::move(cell));
        };
        auto addTick = [this](int column, const juce::String& caption, bool on, bool enabled) {
            auto cell = std::make_unique<KTickButtonGridCell>(this, caption, 0);
            cell->GetButton().setToggleState(on);
            cell->setEnabled(enabled);
            m_Grid.AddCellToColumn(column, cell.get(), 1);
            m_Cells.push_back(std::move(cell));
        };
        // The value of selected is an option id, not an index: 1 picks "AES67", 3 picks "Analogue
        // input", and -1 matches none of the three ids, which gives the page its group with
        // nothing chosen.
        auto addRadio = [this](int column, const juce::String& caption, int selected, bool enabled) {
            auto cell = std::make_unique<RadioButtonsGridCell>(this, caption, 0);
            cell->GetRadioButtons().AddOption(1, "AES67");
            cell->GetRadioButtons().AddOption(2, "SAP");
            cell->GetRadioButtons().AddOption(3, "Analogue input");
            cell->GetRadioButtons().SetSelectedOption(selected);
            cell->setEnabled(enabled);
            m_Grid.AddCellToColumn(column, cell.get(), 1);
            m_Cells.push_back(std::move(cell));
        };
        auto addTitle = [this](int column, const juce::String& text) {
            auto cell = std::make_unique<TitleCell>(text);
            m_Grid.AddCellToColumn(column, cell.get(), 1);
            m_Cells.push_back(std::move(cell));
        };

        // Two columns, so the column argument of the helpers below is 0 or 1. The layout is
        // cleared before the first cell goes in.
        m_Grid.ClearLayout(2);
        addTitle(0, "Switches");
        addOnOff(0, "Switched on", true, true);
        addOnOff(0, "Switched off", false, true);
        addOnOff(0, "Disabled, on", true, false);
        addOnOff(0, "Disabled, off", false, false);
        addTitle(0, "Tick boxes");
        addTick(0, "Ticked", true, true);
        addTick(0, "Not ticked", false, true);
        addTick(0, "Disabled, ticked", true, false);
        addTitle(1, "Radio buttons");
        addRadio(1, "Stream type", 1, true);
        addRadio(1, "Nothing chosen", -1, true);
        addRadio(1, "Disabled", 3, false);
        addTitle(1, "Focus");
        addOnOff(1, "Focused switch", true, true);
        // Takes the cell added just above, so this line must directly follow that call: a cell
        // added in between would become the focus cell, and a title there would make the cast in
        // ShowFocus fail.
        m_FocusCell = m_Cells.back().get();
        m_Grid.AlignAllColumns();
        addAndMakeVisible(m_Grid);

        m_Apply = std::make_unique<KTextButton>("Apply", CPID_WidgetOptionalButton_Fg, CPID_WidgetOptionalButton_Bkg,
                                                CPID_WidgetOptionalButton_Down_Fg, CPID_WidgetOptionalButton_Down_Bkg,
                                                0, true);
        // The width has to be settled before setSize below, because resized() moves this button
        // without sizing it and reads its width to place the next one.
        m_Apply->AdjustWidthForHeight(25, 0);
        addAndMakeVisible(*m_Apply);
        m_Selected = std::make_unique<KTextButton>("Selected", CPID_WidgetOptionalButton_Fg,
                                                   CPID_WidgetOptionalButton_Bkg, CPID_WidgetOptionalButton_Down_Fg,
                                                   CPID_WidgetOptionalButton_Down_Bkg, 0, true);
        m_Selected->setToggleState(true);
        m_Selected->AdjustWidthForHeight(25, 0);
        addAndMakeVisible(*m_Selected);

        m_Plus = std::make_unique<SVGButton>(KLayoutManager::MT_2, ImageResources::IMG_PlusOutline, "Add a device",
                                             CPID_Header_ButtonFg, CPID_Header_ButtonBkg, CPID_Header_DownButtonFg,
                                             CPID_Header_DownButtonBkg, 0);
        m_Plus->AdjustWidthForHeight(25, 0);
        addAndMakeVisible(*m_Plus);
        m_Help = std::make_unique<SVGButton>(KLayoutManager::MT_ThirdOfHeight, ImageResources::IMG_Help,
                                             CPID_Header_ButtonFg, CPID_Header_ButtonBkg, -1, -1, 0);
        addAndMakeVisible(*m_Help);
        m_Chevron = std::make_unique<SVGButton>(KLayoutManager::MT_7, ImageResources::IMG_ChevronClosed,
                                                ImageResources::IMG_ChevronOpen, CPID_WidgetTitle_Fg,
                                                CPID_SelectedWidgetContent_Fg, 0);
        m_Chevron->setToggleState(true);
        addAndMakeVisible(*m_Chevron);

        m_Framed.text = "A framed label";
        m_Framed.drawFrame = true;
        m_Framed.justification = juce::Justification::centred;
        addAndMakeVisible(m_Framed);

        // Stays last: the change of size calls resized() at once, and that dereferences the
        // buttons created above.
        setSize(1000, 720);
    }

    void paint(juce::Graphics& g) override { g.fillAll(findColour(CPID_WidgetContent_Bkg)); }

    // Lays the top row out from left to right, x moving on by each width plus a gap of 12. At the
    // page's own 1000 by 720 the grid gets 968 by 644 and so ends 16 short of the right and bottom
    // edges.
    void resized() override
    {
        int x = 16;
        m_Apply->setTopLeftPosition(x, 16);
        x += m_Apply->getWidth() + 12;
        m_Selected->setTopLeftPosition(x, 16);
        x += m_Selected->getWidth() + 12;
        m_Plus->setTopLeftPosition(x, 16);
        x += m_Plus->getWidth() + 12;
        m_Help->setBounds(x, 16, 25, 25);
        // The fixed width of 25 plus the gap of 12.
        x += 37;
        m_Chevron->setBounds(x, 16, 25, 25);
        x += 37;
        // Taller than the buttons but on the same centre line: 12 to 45 and 16 to 41 both centre
        // on 28.5.
        m_Framed.setBounds(x, 12, 200, 33);
        m_Grid.setBounds(16, 60, getWidth() - 32, getHeight() - 76);
    }

    // Call it once the page is on screen, as JUCE gives keyboard focus to a showing component. The
    // focus goes to the toggle inside the cell's button, the same component that IsFocusShown
    // asks.
    void ShowFocus()
    {
        if (auto* cell = dynamic_cast<KOnOffButtonGridCell*>(m_FocusCell))
            cell->GetButton().GetToggle()->grabKeyboardFocus();
    }

    bool IsFocusShown()
    {
        auto* cell = dynamic_cast<KOnOffButtonGridCell*>(m_FocusCell);
        // With no switch to focus there is nothing to wait for, so the answer is true. The false
        // argument leaves out focus held by a child of the toggle.
        return cell == nullptr || cell->GetButton().GetToggle()->hasKeyboardFocus(false);
    }

private:
    // Edits made on the page change no data, so there is nothing to do here.
    void OnChange(EditionCallbackSource*) override {}

    KGrid m_Grid;
    std::vector<std::unique_ptr<KGridCell>> m_Cells;
    // Points into m_Cells and owns nothing.
    KGridCell* m_FocusCell = nullptr;
    std::unique_ptr<KTextButton> m_Apply, m_Selected;
    std::unique_ptr<SVGButton> m_Plus, m_Help, m_Chevron;
    KLabel m_Framed;
};
} // namespace

std::unique_ptr<juce::Component> CreateFormPage()
{
    return std::make_unique<FormPage>();
}

void ShowFormFocus(juce::Component& page)
{
    if (auto* form = dynamic_cast<FormPage*>(&page))
        form->ShowFocus();
}

// A page of another type answers true, so a caller waiting for the focus is not held up by a page
// that has none to show.
bool IsFormFocusShown(juce::Component& page)
{
    auto* form = dynamic_cast<FormPage*>(&page);
    return form == nullptr || form->IsFocusShown();
}
} // namespace gallery

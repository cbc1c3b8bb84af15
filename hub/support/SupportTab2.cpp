/*
 * Collects the issue in a grid whose last row depends on the chosen reason. OnChange rebuilds the
 * rows if the reason changed and then validates, in that order, because validation reads the flag
 * the layout sets. Reset ends with the same two steps. The owning SupportComponent is then told to
 * update its buttons, and Next also has the submit page rebuild its request text.
 */
#include "hub/support/SupportTab2.h"

#include "hub/support/SupportComponent.h"
#include "hub/support/SupportTab3.h"
#include "hub/support/SupportLayout.h"
#include "widgets/look/ColourPalette.h"

const char* const SupportTab2::Texts::About = "About *";
const char* const SupportTab2::Texts::Product = "Product *";
const char* const SupportTab2::Texts::Reason = "Reason *";
const char* const SupportTab2::Texts::Context = "Context *";
const char* const SupportTab2::Texts::ContextDetails = "Context details";
const char* const SupportTab2::Texts::Description = "Description *";
const char* const SupportTab2::Texts::HowToReproduce = "How to reproduce *";
const char* const SupportTab2::Texts::Prev = "Prev";
const char* const SupportTab2::Texts::Next = "Next";

namespace
{
const char* const kSelect = "Select...";
constexpr int kMultiLine = 4;

// Positions count: "Software" at index 1 gets id 2, which is AboutSoftware. An item put before it
// would make Reset preselect another subject.
const char* const kAboutItems[] = { "Hardware", "Software", "Firmware", "Configuration", "Product information" };
// "Error report" must stay second to match ReasonErrorReport, or the reproduce row would appear
// for another reason.
const char* const kReasonItems[] = { "Question", "Error report", "Feature request" };
const char* const kContextItems[] = { "Theater", "Broadcast", "Corporate Event", "Live PA/Concert", "Hours of Worship",
                                      "Medical", "Other" };

/** The options numbered from 1 in table order. */
template <size_t N>
KDropdownListItemCollection::Ptr MakeOptions(const char* const (&texts)[N])
{
    KDropdownListItemCollection::Ptr list = new KDropdownListItemCollection();
    for (size_t i = 0; i < N; ++i)
    {
        auto* item = new KDropdownListItem((int) i + 1, nullptr);
        item->displayText = texts[i];
        item->selectedImageID = item->unselectedImageID = 0;
        list->add(item);
    }
    return list;
}

// The -1 for no choice lies outside the option ids, so it fails the tests in _ValidateForm and
// equals no reason constant.
int SelectedId(const KDropdownListGridCell& cell)
{
    const auto& item = cell.dropdownList.combo.selectedItem;
    return item != nullptr ? item->id : -1;
}

juce::String SelectedDisplayText(const KDropdownListGridCell& cell)
{
    const auto& item = cell.dropdownList.combo.selectedItem;
    return item != nullptr ? item->displayText : juce::String();
}
} // namespace

SupportTab2::SupportTab2()
    : m_About(this, false, false, Texts::About, 0), m_Product(this, Texts::Product, CPID_WidgetOptionContent_Bkg1),
      m_Reason(this, false, false, Texts::Reason, 0), m_Context(this, false, false, Texts::Context, 0),
      m_ContextDetails(this, Texts::ContextDetails, CPID_WidgetOptionContent_Bkg0),
      m_Description(this, Texts::Description, CPID_WidgetOptionContent_Bkg1),
      m_Reproduce(this, Texts::HowToReproduce, CPID_WidgetOptionContent_Bkg0), m_Prev(Texts::Prev), m_Next(Texts::Next)
{
    m_About.Update(MakeOptions(kAboutItems));
    m_Reason.Update(MakeOptions(kReasonItems));
    m_Context.Update(MakeOptions(kContextItems));
    for (auto* list : { &m_About, &m_Reason, &m_Context })
        list->SetTextWhenNoneSelected(kSelect);
    for (auto* editor : { &m_ContextDetails, &m_Description, &m_Reproduce })
        editor->SetLineCount(kMultiLine);

    addAndMakeVisible(m_Grid);
    m_Prev.addListener(this);
    m_Next.addListener(this);
    addAndMakeVisible(m_Prev);
    addAndMakeVisible(m_Next);
    // Fills the grid, which holds no cells until now, and places the buttons through resized.
    _UpdateLayout();
}

SupportTab2::~SupportTab2()
{
    m_Prev.removeListener(this);
    m_Next.removeListener(this);
}

juce::String SupportTab2::GetAbout() const
{
    return SelectedDisplayText(m_About);
}

juce::String SupportTab2::GetReason() const
{
    return SelectedDisplayText(m_Reason);
}

juce::String SupportTab2::GetContext() const
{
    return SelectedDisplayText(m_Context);
}

void SupportTab2::Reset(const juce::StringPairArray& pairs)
{
    if (! pairs.containsKey("Software"))
    {
        // Id 0 matches no option, so nothing stays chosen.
        for (auto* list : { &m_About, &m_Reason, &m_Context })
            list->dropdownList.SetID(0);
        for (auto* editor : { &m_Product, &m_ContextDetails, &m_Description, &m_Reproduce })
            editor->SetSavedText({});
    }
    else
    {
        m_About.dropdownList.SetID(AboutSoftware);
        // "Mixer" with version "2.1" becomes "Mixer 2.1".
        m_Product.SetSavedText(pairs["Software"] + " " + pairs["Version"]);
    }
    // The reason may have changed, and the validity must not be left from the previous request.
    _UpdateLayout();
    _ValidateForm();
}

void SupportTab2::_UpdateLayout()
{
    // Kept for _ValidateForm and for the submit page, which lists the reproduce text only while
    // this flag is set. Text in a row that gets hidden stays in its cell.
    m_bReproduceShown = SelectedId(m_Reason) == ReasonErrorReport;
    // The rows are built anew on each call; without clearing first, the cells would be added a
    // second time.
    m_Grid.ClearLayout(1);
    for (KGridCell* cell : { (KGridCell*) &m_About, (KGridCell*) &m_Product, (KGridCell*) &m_Reason,
                             (KGridCell*) &m_Context, (KGridCell*) &m_ContextDetails, (KGridCell*) &m_Description })
        m_Grid.AddCellToColumn(0, cell, 1);
    if (m_bReproduceShown)
        m_Grid.AddCellToColumn(0, &m_Reproduce, 1);
    // Called by hand, as a change of rows leaves the page's own size alone and JUCE would not call
    // it.
    resized();
}

void SupportTab2::_ValidateForm()
{
    // Context details are optional and not tested. With empty reproduce text, reason 1 still
    // passes the last term, while reason 2 makes the page invalid.
    m_bValid = SelectedId(m_About) >= 0 && SelectedId(m_Reason) >= 0 && SelectedId(m_Context) >= 0
               && m_Product.GetText().isNotEmpty() && m_Description.GetText().isNotEmpty()
               && (! m_bReproduceShown || m_Reproduce.GetText().isNotEmpty());
    if (auto* owner = findParentComponentOfClass<SupportComponent>())
        owner->UpdateButtonStates();
}

void SupportTab2::OnChange(EditionCallbackSource* source)
{
    if (source == &m_Reason)
        _UpdateLayout();
    _ValidateForm();
}

void SupportTab2::buttonClicked(juce::Button* button)
{
    auto* owner = findParentComponentOfClass<SupportComponent>();
    if (owner == nullptr)
        return;
    if (button == &m_Prev)
        owner->ShowPage(SupportComponent::Page_Customer);
    else if (button == &m_Next)
    {
        owner->ShowPage(SupportComponent::Page_Submit);
        // The submit page keeps its own copy of the answers in its preview and request file, so
        // edits reach it through this call.
        owner->GetTab3().UpdateRequest();
    }
}

void SupportTab2::resized()
{
    m_Next.setBounds(getWidth() - 87, getHeight() - 31, 80, 24);
    // Prev has the size of Next and sits 7 pixels to its left: in a 400 pixel wide page it spans
    // 226 to 306, and Next starts at 313.
    m_Prev.setBounds(m_Next.getX() - m_Next.getWidth() - 7, m_Next.getY(), m_Next.getWidth(), m_Next.getHeight());
    m_Grid.setBounds(0, 0, getWidth(), m_Next.getY() - 10);
    AlignListsWithFields(m_Grid, { &m_About, &m_Reason, &m_Context });
    // JUCE's setBounds triggers a layout only when the size changes. After _UpdateLayout the rows
    // may differ at the same size, so the grid is laid out explicitly.
    m_Grid.resized();
}

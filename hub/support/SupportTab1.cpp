/*
 * Runs the customer page: cells in a one-column grid report edits through OnChange, which
 * recomputes the validity flag and has the owning SupportComponent refresh its buttons. The chosen
 * country decides which cities the city list offers, so Reset sets the country before the city.
 * The hub settings are read in Reset and written when Next is pressed; in between, edits live in
 * the widgets alone.
 */
#include "hub/support/SupportTab1.h"

#include "hub/settings/DovrelSettings.h"
#include "hub/support/SupportComponent.h"
#include "hub/support/SupportLayout.h"
#include "widgets/look/ColourPalette.h"

const char* const SupportTab1::Texts::Name = "Name *";
const char* const SupportTab1::Texts::Company = "Company";
const char* const SupportTab1::Texts::Country = "Country *";
const char* const SupportTab1::Texts::City = "City";
const char* const SupportTab1::Texts::Email = "Email *";
const char* const SupportTab1::Texts::Phone = "Phone";
const char* const SupportTab1::Texts::SaveInformation = "Save information for later use";
const char* const SupportTab1::Texts::Next = "Next";
const char* const SupportTab1::Texts::Select = "Select...";

namespace
{
// The selected item is null when nothing is chosen; an empty string stands in for it, so the
// request text and the saved settings get a blank value.
juce::String SelectedText(const KDropdownListGridCell& cell)
{
    const auto& item = cell.dropdownList.combo.selectedItem;
    return item != nullptr ? item->displayText : juce::String();
}
} // namespace

SupportTab1::SupportTab1(DovrelSettings& settings)
    : m_Settings(settings), m_Name(this, Texts::Name, CPID_WidgetOptionContent_Bkg0),
      m_Company(this, Texts::Company, CPID_WidgetOptionContent_Bkg1), m_Country(this, false, false, Texts::Country, 0),
      m_City(this, true, false, Texts::City, 0), m_Email(this, Texts::Email, CPID_WidgetOptionContent_Bkg0),
      m_Phone(this, Texts::Phone, CPID_WidgetOptionContent_Bkg1),
      m_SaveTick(Texts::SaveInformation, CPID_WidgetOptionContent_Fg, 0), m_Next(Texts::Next)
{
    m_Grid.ClearLayout(1);
    // The casts give both cell types one common pointer type, which the braced list needs to
    // deduce its element type.
    for (KGridCell* cell : { (KGridCell*) &m_Name, (KGridCell*) &m_Company, (KGridCell*) &m_Country,
                             (KGridCell*) &m_City, (KGridCell*) &m_Email, (KGridCell*) &m_Phone })
        m_Grid.AddCellToColumn(0, cell, 1);
    addAndMakeVisible(m_Grid);
    m_SaveTick.addListener(this);
    addAndMakeVisible(m_SaveTick);
    m_Next.addListener(this);
    addAndMakeVisible(m_Next);

    _BuildCountryList();
    // The city is optional and gets no prompt text; _UpdateCityList fills its list once a country
    // is selected.
    m_City.SetTextWhenNoneSelected({});
}

SupportTab1::~SupportTab1()
{
    m_SaveTick.removeListener(this);
    m_Next.removeListener(this);
}

void SupportTab1::_BuildCountryList()
{
    m_Country.Update(m_Geo.BuildCountryList());
    m_Country.SetTextWhenNoneSelected(Texts::Select);
}

juce::String SupportTab1::GetCountry() const
{
    return SelectedText(m_Country);
}

juce::String SupportTab1::GetCity() const
{
    return SelectedText(m_City);
}

void SupportTab1::Reset(const juce::StringPairArray&)
{
    const bool saved = m_Settings.GetSupportInfoSaved();
    m_SaveTick.setToggleState(saved);
    m_Name.SetSavedText(saved ? m_Settings.GetSupportName() : juce::String());
    m_Company.SetSavedText(saved ? m_Settings.GetSupportCompany() : juce::String());
    // The order matters: _UpdateCityList reads the country just set, and the saved city can be
    // selected by name only once that country's cities are listed.
    m_Country.SetDisplayText(saved ? m_Settings.GetSupportCountry() : juce::String());
    _UpdateCityList();
    m_City.SetDisplayText(saved ? m_Settings.GetSupportCity() : juce::String());
    m_Email.SetSavedText(saved ? m_Settings.GetSupportEmail() : juce::String());
    m_Phone.SetSavedText(saved ? m_Settings.GetSupportPhone() : juce::String());
    _ValidateForm();
}

void SupportTab1::_UpdateCityList()
{
    const auto& country = m_Country.dropdownList.combo.selectedItem;
    // Without a country there is no name to look cities up by, so the current list stays.
    if (country == nullptr)
        return;
    // The list keeps its choice by item id, and ids are only running numbers within one country: the city is
    // kept by its name, and only where the new country has it.
    const auto city = GetCity();
    m_City.Update(m_Geo.BuildCityList(country->displayText));
    m_City.SetDisplayText(city);
}

void SupportTab1::_ValidateForm()
{
    const auto& country = m_Country.dropdownList.combo.selectedItem;
    const auto email = m_Email.GetText();
    // The e-mail test looks for the two characters and no more. Company, city and phone do not
    // count, and an item with a negative id is treated as no country.
    m_bValid = m_Name.GetText().isNotEmpty() && country != nullptr && country->id >= 0 && email.contains("@")
               && email.contains(".");
    if (auto* owner = findParentComponentOfClass<SupportComponent>())
        owner->UpdateButtonStates();
}

void SupportTab1::OnChange(EditionCallbackSource* source)
{
    if (source == &m_Country)
        _UpdateCityList();
    _ValidateForm();
}

void SupportTab1::buttonClicked(KButtonBase* button)
{
    // This changes the tick alone: unticking without pressing Next leaves the saved data as it
    // was.
    if (button == &m_SaveTick)
        m_SaveTick.setToggleState(! m_SaveTick.getToggleState());
}

void SupportTab1::buttonClicked(juce::Button* button)
{
    if (button != &m_Next)
        return;
    // Read once, so the stored flag and the six fields agree; Reset uses that flag to decide
    // whether to load them.
    const bool keep = m_SaveTick.getToggleState();
    m_Settings.SetSupportInfoSaved(keep);
    // Without the tick the saved data is wiped, so the next opening starts empty.
    m_Settings.SetSupportName(keep ? GetName() : juce::String());
    m_Settings.SetSupportCompany(keep ? GetCompany() : juce::String());
    m_Settings.SetSupportCountry(keep ? GetCountry() : juce::String());
    m_Settings.SetSupportCity(keep ? GetCity() : juce::String());
    m_Settings.SetSupportEmail(keep ? GetEmail() : juce::String());
    m_Settings.SetSupportPhone(keep ? GetPhone() : juce::String());
    if (auto* owner = findParentComponentOfClass<SupportComponent>())
        owner->ShowPage(SupportComponent::Page_Issue);
}

void SupportTab1::resized()
{
    // Next ends 7 pixels from the right and bottom edges: in a 400 by 300 page it starts at (313,
    // 269), and the grid gets the top 259 pixels.
    m_Next.setBounds(getWidth() - 87, getHeight() - 31, 80, 24);
    m_SaveTick.setTopLeftPosition(0, m_Next.getY());
    m_SaveTick.AdjustWidthForHeight(m_Next.getHeight(), 0);
    m_Grid.setBounds(0, 0, getWidth(), m_Next.getY() - 10);
    // Must follow the grid's setBounds, since the label fraction is worked out from the grid's
    // width.
    AlignListsWithFields(m_Grid, { &m_Country, &m_City });
}

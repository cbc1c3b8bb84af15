#pragma once

#include "hub/support/GeoDataSet.h"
#include "hub/support/SCTextEditor.h"
#include "widgets/buttons/KTickButton.h"
#include "widgets/grid/KDropdownListGridCell.h"
#include "widgets/grid/KGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DovrelSettings;

/** The support form's first page, who the customer is: name, company, country and city (from the built-in
    geographic data), e-mail and phone, with the tick that keeps them in the hub's settings for the next
    request. Valid with a name, a country and an e-mail text holding "@" and ".". Message thread. */
class SupportTab1 : public juce::Component,
                    public EditionCallback,
                    public juce::Button::Listener,
                    private KButtonBase::Listener
{
public:
    struct Texts
    {
        static const char* const Name;
        static const char* const Company;
        static const char* const Country;
        static const char* const City;
        static const char* const Email;
        static const char* const Phone;
        static const char* const SaveInformation;
        static const char* const Next;
        static const char* const Select;
    };

    explicit SupportTab1(DovrelSettings& settings);
    ~SupportTab1() override;

    /** Fills the fields from the saved customer data when it was kept, else clears them (the pairs are not
        read). */
    void Reset(const juce::StringPairArray& pairs);
    bool IsValid() const noexcept { return m_bValid; }

    // The values as the request shows them: a list's value is its chosen item's text, empty when none.
    juce::String GetName() const { return m_Name.GetText(); }
    juce::String GetCompany() const { return m_Company.GetText(); }
    juce::String GetCountry() const;
    juce::String GetCity() const;
    juce::String GetEmail() const { return m_Email.GetText(); }
    juce::String GetPhone() const { return m_Phone.GetText(); }

    SCTextEditor& GetNameCell() noexcept { return m_Name; }
    SCTextEditor& GetCompanyCell() noexcept { return m_Company; }
    KDropdownListGridCell& GetCountryCell() noexcept { return m_Country; }
    KDropdownListGridCell& GetCityCell() noexcept { return m_City; }
    SCTextEditor& GetEmailCell() noexcept { return m_Email; }
    SCTextEditor& GetPhoneCell() noexcept { return m_Phone; }
    KTickButton& GetSaveTick() noexcept { return m_SaveTick; }
    juce::TextButton& GetNextButton() noexcept { return m_Next; }
    KGrid& GetGrid() noexcept { return m_Grid; }

    void OnChange(EditionCallbackSource* source) override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;

private:
    void buttonClicked(KButtonBase* button) override;
    void _BuildCountryList();
    void _UpdateCityList();
    void _ValidateForm();

    DovrelSettings& m_Settings;
    GeoDataSet m_Geo;
    SCTextEditor m_Name;
    SCTextEditor m_Company;
    KDropdownListGridCell m_Country;
    KDropdownListGridCell m_City;
    SCTextEditor m_Email;
    SCTextEditor m_Phone;
    KGrid m_Grid;
    KTickButton m_SaveTick;
    juce::TextButton m_Next;
    bool m_bValid = false;

    JUCE_DECLARE_NON_COPYABLE(SupportTab1)
};

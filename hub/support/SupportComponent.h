#pragma once

#include "hub/support/SupportTab1.h"
#include "hub/support/SupportTab2.h"
#include "hub/support/SupportTab3.h"
#include "widgets/buttons/ButtonBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DovrelSettings;

/** The support form's content: a bar of three page buttons (customer, issue, submit) over the three pages. A
    page's button is enabled once the pages before it are valid. Message thread. */
class SupportComponent : public juce::Component, public juce::ChangeListener
{
public:
    /** The bar ids of the pages. */
    enum Page
    {
        Page_Customer = 1,
        Page_Issue = 2,
        Page_Submit = 3,
    };

    struct Texts
    {
        static const char* const CustomerInfo;
        static const char* const IssueDescription;
        static const char* const Submit;
    };

    /** The bar's height when the look-and-feel's layout gives none. */
    static constexpr int DefaultBarHeight = 42;

    explicit SupportComponent(DovrelSettings& settings);
    ~SupportComponent() override;

    /** Starts a new request: every page from the pairs, then the button states. */
    void Reset(const juce::StringPairArray& pairs);
    /** Bar button 2 needs page 1 valid, bar button 3 pages 1 and 2; each page's Next follows its page. */
    void UpdateButtonStates();
    /** Selects the page's bar button and shows that page alone. */
    void ShowPage(int page);

    ButtonBar& GetBar() noexcept { return m_Bar; }
    SupportTab1& GetTab1() noexcept { return m_Tab1; }
    SupportTab2& GetTab2() noexcept { return m_Tab2; }
    SupportTab3& GetTab3() noexcept { return m_Tab3; }
    /** The page shown now (1 to 3), 0 when none is. */
    int GetShownPage() const;

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void resized() override;

private:
    ButtonBar m_Bar;
    SupportTab1 m_Tab1;
    SupportTab2 m_Tab2;
    SupportTab3 m_Tab3;

    JUCE_DECLARE_NON_COPYABLE(SupportComponent)
};

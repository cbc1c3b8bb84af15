/*
 * Runs a three-page form: customer data, issue description and submission, chosen through a button
 * bar at the top. The bar's change callback switches the visible page, and the validity of the
 * first two pages decides which buttons can be used. The third page is built on the first two and
 * is refreshed when the bar selects it.
 */
#include "hub/support/SupportComponent.h"

#include "hub/window/MyLayoutManager.h"
#include "widgets/buttons/SVGButton.h"
#include "widgets/look/ColourPalette.h"

const char* const SupportComponent::Texts::CustomerInfo = "CUSTOMER INFO";
const char* const SupportComponent::Texts::IssueDescription = "ISSUE\nDESCRIPTION";
const char* const SupportComponent::Texts::Submit = "SUBMIT";

namespace
{
int BarHeight()
{
    // The cast gives null when the default layout manager is of another type or absent; the fixed
    // height then applies.
    if (auto* layout = dynamic_cast<MyLayoutManager*>(KLayoutManager::GetDefault()))
        return layout->m_ButtonBarHeight;
    return SupportComponent::DefaultBarHeight;
}
} // namespace

SupportComponent::SupportComponent(DovrelSettings& settings) : m_Tab1(settings), m_Tab3(m_Tab1, m_Tab2)
{
    const struct
    {
        int id;
        const char* caption;
    } buttons[] = { { Page_Customer, Texts::CustomerInfo },
                    { Page_Issue, Texts::IssueDescription },
                    { Page_Submit, Texts::Submit } };
    // UpdateButtonStates addresses the buttons by index, so this order must match its list of
    // conditions.
    for (const auto& button : buttons)
        m_Bar.Add(button.id,
                  new SVGButton(KLayoutManager::MT_None, 0, juce::translate(button.caption), CPID_Header_ButtonFg,
                                CPID_Header_ButtonBkg, CPID_Header_DownButtonFg, CPID_Header_DownButtonBkg, 0));
    addAndMakeVisible(m_Bar);
    addAndMakeVisible(m_Tab1);
    addChildComponent(m_Tab2);
    addChildComponent(m_Tab3);
    m_Bar.addChangeListener(this);
    m_Bar.SetSelectedID(Page_Customer);
    UpdateButtonStates();
}

SupportComponent::~SupportComponent()
{
    m_Bar.removeChangeListener(this);
}

void SupportComponent::Reset(const juce::StringPairArray& pairs)
{
    m_Tab1.Reset(pairs);
    m_Tab2.Reset(pairs);
    m_Tab3.Reset(pairs);
    // Must follow the page resets, because validity is judged from the values they have just
    // loaded.
    UpdateButtonStates();
}

void SupportComponent::UpdateButtonStates()
{
    const bool customer = m_Tab1.IsValid();
    const bool issue = m_Tab2.IsValid();
    const auto& buttons = m_Bar.GetButtons();
    if (buttons.size() == 3)
    {
        // Submission needs both pages: with a valid issue but invalid customer data, only the
        // first button is enabled.
        const bool enabled[] = { true, customer, customer && issue };
        for (int i = 0; i < 3; ++i)
        {
            buttons[i]->setEnabled(enabled[i]);
            // The bar's pictures keep their colours when disabled; a page out of reach is dimmed here.
            buttons[i]->setAlpha(enabled[i] ? 1.0f : 0.4f);
        }
    }
    // Each Next button follows the validity of its own page alone.
    m_Tab1.GetNextButton().setEnabled(customer);
    m_Tab2.GetNextButton().setEnabled(issue);
}

void SupportComponent::ShowPage(int page)
{
    // Selecting here as well keeps the bar in step when a page is shown by code rather than by a
    // click.
    m_Bar.SetSelectedID(page);
    // An id that matches none of the pages hides all three, and GetShownPage then returns 0.
    m_Tab1.setVisible(page == Page_Customer);
    m_Tab2.setVisible(page == Page_Issue);
    m_Tab3.setVisible(page == Page_Submit);
}

int SupportComponent::GetShownPage() const
{
    // Reads the pages' own visibility flags, so the answer also holds while the whole form is
    // hidden.
    if (m_Tab1.isVisible())
        return Page_Customer;
    if (m_Tab2.isVisible())
        return Page_Issue;
    return m_Tab3.isVisible() ? Page_Submit : 0;
}

void SupportComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source != &m_Bar)
        return;
    const int page = m_Bar.GetSelectedID();
    ShowPage(page);
    // The request is refreshed on selection, so it can take in what was entered on the other pages
    // since the last visit.
    if (page == Page_Submit)
        m_Tab3.UpdateRequest();
}

void SupportComponent::resized()
{
    m_Bar.setBounds(0, 0, getWidth(), BarHeight());
    // The pages share one area below the bar. The height is held at zero when the form is shorter
    // than the bar: 30 pixels under a bar of 50 would give -20.
    m_Tab1.setBounds(0, m_Bar.getBottom(), getWidth(), juce::jmax(0, getHeight() - m_Bar.getBottom()));
    m_Tab2.setBounds(m_Tab1.getBounds());
    m_Tab3.setBounds(m_Tab1.getBounds());
}

#pragma once

#include "hub/support/SCTextEditor.h"
#include "widgets/grid/KDropdownListGridCell.h"
#include "widgets/grid/KGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The support form's second page, what the issue is: its subject, product, reason and context, and the
    description; an error report also asks how to reproduce it. Valid when every starred row is filled.
    Message thread. */
class SupportTab2 : public juce::Component, public EditionCallback, public juce::Button::Listener
{
public:
    /** The reason whose request also asks how to reproduce the issue. */
    static constexpr int ReasonErrorReport = 2;
    static constexpr int AboutSoftware = 2;

    struct Texts
    {
        static const char* const About;
        static const char* const Product;
        static const char* const Reason;
        static const char* const Context;
        static const char* const ContextDetails;
        static const char* const Description;
        static const char* const HowToReproduce;
        static const char* const Prev;
        static const char* const Next;
    };

    SupportTab2();
    ~SupportTab2() override;

    /** Empties the page, unless the pairs name a "Software" (and its "Version"), which preselects it. */
    void Reset(const juce::StringPairArray& pairs);
    bool IsValid() const noexcept { return m_bValid; }
    bool IsReproduceRowShown() const noexcept { return m_bReproduceShown; }

    juce::String GetAbout() const;
    juce::String GetProduct() const { return m_Product.GetText(); }
    juce::String GetReason() const;
    juce::String GetContext() const;
    juce::String GetContextDetails() const { return m_ContextDetails.GetText(); }
    juce::String GetDescription() const { return m_Description.GetText(); }
    juce::String GetHowToReproduce() const { return m_Reproduce.GetText(); }

    KDropdownListGridCell& GetAboutCell() noexcept { return m_About; }
    SCTextEditor& GetProductCell() noexcept { return m_Product; }
    KDropdownListGridCell& GetReasonCell() noexcept { return m_Reason; }
    KDropdownListGridCell& GetContextCell() noexcept { return m_Context; }
    SCTextEditor& GetContextDetailsCell() noexcept { return m_ContextDetails; }
    SCTextEditor& GetDescriptionCell() noexcept { return m_Description; }
    SCTextEditor& GetReproduceCell() noexcept { return m_Reproduce; }
    juce::TextButton& GetPrevButton() noexcept { return m_Prev; }
    juce::TextButton& GetNextButton() noexcept { return m_Next; }
    KGrid& GetGrid() noexcept { return m_Grid; }

    void OnChange(EditionCallbackSource* source) override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;

private:
    void _UpdateLayout();
    void _ValidateForm();

    KDropdownListGridCell m_About;
    SCTextEditor m_Product;
    KDropdownListGridCell m_Reason;
    KDropdownListGridCell m_Context;
    SCTextEditor m_ContextDetails;
    SCTextEditor m_Description;
    SCTextEditor m_Reproduce;
    KGrid m_Grid;
    juce::TextButton m_Prev;
    juce::TextButton m_Next;
    bool m_bReproduceShown = false;
    bool m_bValid = false;

    JUCE_DECLARE_NON_COPYABLE(SupportTab2)
};

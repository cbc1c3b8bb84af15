#pragma once

#include "widgets/buttons/KButtonBase.h"
#include "widgets/buttons/KTextButton.h"
#include "widgets/lists/VariableHeightItemBase.h"
#include "widgets/look/KIcon.h"
#include "widgets/look/KLabel.h"

/** The content of one row of the warning panel: colours, title, finding, optional hint and icon. The rule
    sets make them in one of three styles; the panel chooses the row colour when it appends them. */
struct PGO2_WPI_Config
{
    enum Style
    {
        Style_Error,
        Style_Warning,
        Style_Information
    };

    /** A row of a style: its title and text colour, the texts, and an icon (0 for none) in a colour. */
    static PGO2_WPI_Config Make(Style style, const juce::String& text, const juce::String& hint, int icon = 0,
                                int iconColour = 90);

    int m_RowColour = 47;
    int m_TextColour = 37;
    juce::String m_Title;
    juce::String m_Text;
    juce::String m_Hint; ///< empty: the row has no details
    int m_Icon = 0;      ///< image id; 0 no icon
    int m_IconColour = 90;
};

/** One row of the warning panel: icon, title, finding and, behind the DETAILS button, the hint. Its height
    follows its texts and whether the details are shown. Message thread. */
class PGO2_WarningPanelItem : public VariableHeightItemBase, public KButtonBase::Listener
{
public:
    PGO2_WarningPanelItem();
    ~PGO2_WarningPanelItem() override;

    /** Shows a row's content, details collapsed. */
    void Update(const PGO2_WPI_Config& config);

    int GetExpectedHeight(int width) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(KButtonBase* button) override;

    const PGO2_WPI_Config& GetConfig() const noexcept { return m_Config; }
    KTextButton& GetDetailsButton() noexcept { return m_Details; }
    KIcon& GetIcon() noexcept { return m_Icon; }
    KLabel& GetTitleLabel() noexcept { return m_TitleLabel; }
    KLabel& GetTextLabel() noexcept { return m_TextLabel; }
    KLabel& GetHintLabel() noexcept { return m_HintLabel; }
    bool AreDetailsShown() const { return m_Details.isVisible() && m_Details.getToggleState(); }

    static const char* const DetailsCaption;
    static constexpr int DetailsHelpId = 7050;

private:
    /** Wraps the labels at the widths the row gives them. */
    void _FitLabels(int width);

    PGO2_WPI_Config m_Config;
    KIcon m_Icon;
    KLabel m_TitleLabel;
    KLabel m_TextLabel;
    KLabel m_HintLabel;
    KTextButton m_Details;

    JUCE_DECLARE_NON_COPYABLE(PGO2_WarningPanelItem)
};

/*
 * Shows one message row: title, text, an optional icon and a hint that the DETAILS button opens
 * and closes. Make fills a row's values from its style, the panel adds the row colour, and Update
 * brings the result into a tile that may have shown another row before. GetExpectedHeight and
 * resized use the same label heights and gaps, so a change to one needs the matching change in the
 * other.
 */
#include "tool/pages/online/PGO2_WarningPanelItem.h"

#include "widgets/lists/VariableHeightItemListBox.h"
#include "widgets/look/KLayoutManager.h"

const char* const PGO2_WarningPanelItem::DetailsCaption = "DETAILS...";

namespace
{
struct StyleLook
{
    const char* title;
    int textColour;
};

// Indexed by PGO2_WPI_Config::Style.
const StyleLook kStyles[] = { { "Error", 87 }, { "Warning", 85 }, { "Information", 37 } };

juce::Font TitleFont()
{
    if (auto* layout = KLayoutManager::GetDefault())
        return layout->m_FontBold;
    return juce::Font(17.5f, juce::Font::bold);
}

juce::Font TextFont()
{
    if (auto* layout = KLayoutManager::GetDefault())
        return layout->m_FontRegular;
    return juce::Font(15.0f);
}

void UseFont(KLabel& label, const juce::Font& font)
{
    label.font = font;
    label.useDefaultFont = false;
    label.justification = juce::Justification::topLeft;
}
} // namespace

// Leaves m_RowColour alone, as that depends on the row's position and is set by the panel when it
// appends the row. The style is the index into kStyles, so a new style needs an entry there.
PGO2_WPI_Config PGO2_WPI_Config::Make(Style style, const juce::String& text, const juce::String& hint, int icon,
                                      int iconColour)
{
    PGO2_WPI_Config config;
    config.m_Title = juce::translate(kStyles[style].title);
    config.m_TextColour = kStyles[style].textColour;
    config.m_Text = text;
    config.m_Hint = hint;
    config.m_Icon = icon;
    config.m_IconColour = iconColour;
    return config;
}

//==============================================================================
PGO2_WarningPanelItem::PGO2_WarningPanelItem()
    : m_Details(juce::translate(DetailsCaption), 33, 37, 33, 37, DetailsHelpId, true)
{
    setOpaque(true);
    UseFont(m_TitleLabel, TitleFont());
    UseFont(m_TextLabel, TextFont());
    UseFont(m_HintLabel, TextFont());
    addChildComponent(m_Icon);
    addAndMakeVisible(m_TitleLabel);
    addAndMakeVisible(m_TextLabel);
    addAndMakeVisible(m_HintLabel);
    addChildComponent(m_Details);
    m_Details.addListener(this);
}

PGO2_WarningPanelItem::~PGO2_WarningPanelItem()
{
    m_Details.removeListener(this);
}

void PGO2_WarningPanelItem::Update(const PGO2_WPI_Config& config)
{
    // The tile keeps its own copy, so it can still paint after the panel has cleared its rows.
    m_Config = config;
    m_TitleLabel.text = config.m_Title;
    m_TextLabel.text = config.m_Text;
    if (config.m_Hint.isNotEmpty())
        m_HintLabel.text = config.m_Hint;
    m_Details.setVisible(config.m_Hint.isNotEmpty());
    for (auto* label : { &m_TitleLabel, &m_TextLabel, &m_HintLabel })
        label->colourID = config.m_TextColour;
    // A button in the row's text colour, its caption in the row's background.
    m_Details.SetColourIDs(config.m_RowColour, config.m_TextColour, config.m_RowColour, config.m_TextColour);
    m_Details.setToggleState(false);
    if (config.m_Icon != 0)
        m_Icon.SetImageID(config.m_Icon, config.m_IconColour);
    // Set before resized(), which indents the title only for a visible icon.
    m_Icon.setVisible(config.m_Icon != 0);
    resized();
    repaint();
}

void PGO2_WarningPanelItem::_FitLabels(int width)
{
    m_TitleLabel.AdjustHeight(width - 35);
    m_TextLabel.AdjustHeight(width - 35);
    m_HintLabel.AdjustHeight(width - 45);
}

int PGO2_WarningPanelItem::GetExpectedHeight(int width)
{
    _FitLabels(width);
    // The 30 is 10 above the title, 10 between title and text and 10 below the text. A title of 20
    // and a text of 40 give 90; an open hint of 30 makes it 130.
    int height = m_TitleLabel.getHeight() + m_TextLabel.getHeight() + 30;
    if (AreDetailsShown())
        height += m_HintLabel.getHeight() + 10;
    return height;
}

void PGO2_WarningPanelItem::resized()
{
    if (getWidth() > 0)
        _FitLabels(getWidth());
    const int h = m_TitleLabel.getHeight();
    int x = 10;
    if (m_Icon.isVisible())
    {
        m_Icon.setBounds(6, 10, h, h);
        // A margin of 6, the square icon and a gap of 6: a title height of 20 puts the title at
        // 32.
        x = h + 12;
    }
    m_TitleLabel.setTopLeftPosition(x, 10);
    m_TextLabel.setTopLeftPosition(10, m_TitleLabel.getBottom() + 10);
    m_Details.AdjustWidthForHeight(h, 0);
    m_Details.setTopLeftPosition(getWidth() - m_Details.getWidth() - 10, m_TitleLabel.getY());
    // The hint label itself is not hidden when closed: at the closed height its top lies exactly
    // on the tile's bottom edge, so it is clipped away.
    m_HintLabel.setTopLeftPosition(20, m_TextLabel.getBottom() + 10);
}

void PGO2_WarningPanelItem::paint(juce::Graphics& g)
{
    g.fillAll(findColour(m_Config.m_RowColour));
}

void PGO2_WarningPanelItem::buttonClicked(KButtonBase* button)
{
    if (button != &m_Details)
        return;
    m_Details.setToggleState(! m_Details.getToggleState());
    auto* list = m_Owner != nullptr ? m_Owner : findParentComponentOfClass<VariableHeightItemListBox>();
    // The toggle changes what GetExpectedHeight returns, so the list has to measure its rows
    // again.
    if (list != nullptr)
        list->RecalcViewportSize();
}

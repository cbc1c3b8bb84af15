/*
 * Supplies the main menu in two steps and paints the overlay behind it. BuildRows() turns the mode
 * and the permission mask into plain rows, and BuildMenu() turns those into a JUCE menu whose
 * result is the chosen row's id. The component itself repeats the header's menu button and draws a
 * title bar beside it. MainComponent shows the overlay, runs the menu and hides the overlay again.
 */
#include "hub/window/MainMenu.h"

#include "hub/window/MainComponent.h"
#include "hub/window/MyLayoutManager.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/ImageResources.h"
#include "widgets/look/KLookAndFeel.h"
#include "widgets/popups/KMenuRow.h"

namespace
{
constexpr int kTitleGap = 10;

struct ModeRow
{
    // Serves as the row's menu id as well, so it must stay above 0, which a JUCE menu returns for
    // no choice.
    int mode;
    int maskBit; // 0: always offered
    const char* caption;
    const char* text;
    juce::uint32 rgb;
};
const ModeRow kModeRows[] = {
    { 1, 0, "@PRODUCTION", "Production", 0x64C7CC },
    { 2, 1, "@TEST", "Test", 0xAAAAAA },
    { 3, 2, "@DEVELOPMENT", "Development", 0xFF0004 },
    { 4, 4, "@APP CODING", "Coding", 0xFF0004 },
};
} // namespace

const char* const MainMenu::ModeHeader = "SELECT MODE";

// The mode section appears only when a mode is set. For mode 3 and mask 6 the items are
// Production, which needs no bit, Development through bit 2 and Coding through bit 4, with
// Development ticked; Test needs bit 1 and is left out.
juce::Array<MainMenu::Row> MainMenu::BuildRows(int mode, int permittedMask)
{
    juce::Array<Row> rows;
    auto add = [&rows](Row::Kind kind, int id = 0, const juce::String& caption = {}, const juce::String& text = {},
                       bool ticked = false, juce::Colour colour = juce::Colours::transparentBlack) {
        Row row;
        row.kind = kind;
        row.id = id;
        row.caption = caption;
        row.text = text;
        row.ticked = ticked;
        row.colour = colour;
        rows.add(row);
    };
    if (mode != 0)
    {
        add(Row::Header, 0, ModeHeader);
        // With a mask of zero or less even the mode that needs no bit is left out, and the section
        // is just its header and the separator.
        if (permittedMask > 0)
            for (const auto& m : kModeRows)
                if (m.maskBit == 0 || (permittedMask & m.maskBit) != 0)
                    add(Row::Item, m.mode, m.caption, m.text, m.mode == mode, juce::Colour(0xFF000000 | m.rgb));
        add(Row::Separator);
    }
    add(Row::Item, ID_About, "@" + juce::translate("About Dovrel").toUpperCase(), "About");
    add(Row::Separator);
    add(Row::Item, ID_Quit, "@" + juce::translate("Quit Dovrel").toUpperCase(), "Quit");
    return rows;
}

juce::PopupMenu MainMenu::BuildMenu(const juce::Array<Row>& rows)
{
    juce::PopupMenu menu;
    for (const auto& row : rows)
    {
        switch (row.kind)
        {
            case Row::Header: menu.addSectionHeader(row.caption); break;
            case Row::Separator: menu.addSeparator(); break;
            case Row::Item:
                // The menu takes ownership of the row component. The caption is what the component
                // receives, while the plain text goes to the menu as the item's title.
                menu.addCustomItem(
                    row.id, std::make_unique<KMenuRow>(row.caption, juce::String(), true, row.ticked, row.colour),
                    nullptr, row.text);
                break;
        }
    }
    return menu;
}

// The button takes the header button's colours with foreground and background swapped, so it looks
// pressed while the overlay covers the original.
MainMenu::MainMenu(MainComponent* owner, const juce::String& version)
    : m_pOwner(owner), m_MenuButton(KLayoutManager::MT_7, ImageResources::IMG_LogoMark, CPID_Header_DownButtonBkg,
                                    CPID_Header_DownButtonFg, CPID_Header_DownButtonFg, CPID_Header_DownButtonBkg, 0),
      m_Title("DOVREL " + version)
{
    addAndMakeVisible(m_MenuButton);
}

MainMenu::~MainMenu() = default;

void MainMenu::resized()
{
    // The header and this overlay both start at the top left of MainComponent, so the button's
    // bounds fit here unconverted. The header must be laid out first, as MainComponent::resized()
    // does.
    const auto button =
        m_pOwner != nullptr ? m_pOwner->GetHeader().GetMenuButton().getBounds() : juce::Rectangle<int>(0, 0, 42, 42);
    m_MenuButton.setBounds(button);
    int limit = 286;
    if (auto* layout = dynamic_cast<MyLayoutManager*>(KLayoutManager::GetDefault()))
        limit = layout->m_TitleBarLimit;
    // The limit is a right edge, not a width: with 286 and a button 42 wide the bar runs from 42
    // to 276, 234 pixels. A limit too small gives width 0 instead of a negative one.
    m_TitleBar = { button.getRight(), button.getY(), juce::jmax(0, limit - kTitleGap - button.getRight()),
                   button.getHeight() };
}

void MainMenu::paint(juce::Graphics& g)
{
    g.fillAll(findColour(CPID_Popup_SemiTransparentBackground));
    g.setColour(findColour(CPID_Header_DownButtonBkg));
    g.fillRect(m_TitleBar);
    g.setColour(findColour(CPID_Header_DownButtonFg));

    juce::Font titleFont(0.6f * (float) m_TitleBar.getHeight(), juce::Font::bold);
    if (auto* layout = KLayoutManager::GetDefault())
        titleFont = layout->m_FontBold.withHeight(0.6f * (float) m_TitleBar.getHeight());
    const int titleWidth = (int) std::ceil(titleFont.getStringWidthFloat(m_Title));
    const auto secondFont = titleFont.withHeight(0.35f * (float) m_TitleBar.getHeight());
    // The 4 pixels are the gap between the two texts. They count only when there is a second text,
    // so a title alone is centred exactly.
    const int secondWidth =
        m_SecondText.isEmpty() ? 0 : (int) std::ceil(secondFont.getStringWidthFloat(m_SecondText)) + 4;
    // Centres both texts as one block. In a bar at 42 with width 234, a title of 150 and a second
    // text of 30 + 4 start at 42 + (234 - 150 - 34) / 2 = 67, which leaves 25 pixels on either
    // side.
    const int x = m_TitleBar.getX() + (m_TitleBar.getWidth() - titleWidth - secondWidth) / 2;
    g.setFont(titleFont);
    g.drawText(m_Title, x, m_TitleBar.getY(), titleWidth, m_TitleBar.getHeight(), juce::Justification::centred, false);
    if (secondWidth > 0)
    {
        g.setFont(secondFont);
        g.drawText(m_SecondText, x + titleWidth + 4, m_TitleBar.getY(), secondWidth - 4, m_TitleBar.getHeight(),
                   juce::Justification::centred, false);
    }
}

#pragma once

#include "widgets/buttons/SVGButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

/** The dark overlay shown while the hub's popup menu runs: the letter-mark button over the header's, and the
    title bar "DOVREL " with the version. Also says which rows the menu has. Message thread only. */
class MainMenu : public juce::Component
{
public:
    /** Item ids besides the working modes 1 to 4. */
    enum ItemIds
    {
        ID_About = 98,
        ID_Quit = 99
    };

    /** One row of the menu: a section header, a separator or an item. */
    struct Row
    {
        enum Kind
        {
            Header,
            Separator,
            Item
        };
        Kind kind = Item;
        int id = 0;
        juce::String caption; // the row's own text ("@" first: the menu's heading style)
        juce::String text;    // the item's text
        bool ticked = false;
        juce::Colour colour; // transparent: the menu's own colours
    };

    static const char* const ModeHeader;

    /** The rows for a working mode and the monitor's permitted-modes mask. */
    static juce::Array<Row> BuildRows(int mode, int permittedMask);
    /** The menu made of the rows. */
    static juce::PopupMenu BuildMenu(const juce::Array<Row>& rows);

    MainMenu(MainComponent* owner, const juce::String& version);
    ~MainMenu() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    SVGButton& GetMenuButton() noexcept { return m_MenuButton; }
    juce::Rectangle<int> GetTitleBar() const noexcept { return m_TitleBar; }
    const juce::String& GetTitle() const noexcept { return m_Title; }

private:
    MainComponent* const m_pOwner;
    SVGButton m_MenuButton;
    juce::String m_Title;
    juce::String m_SecondText;
    juce::Rectangle<int> m_TitleBar;

    JUCE_DECLARE_NON_COPYABLE(MainMenu)
};

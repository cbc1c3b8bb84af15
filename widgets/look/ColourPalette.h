#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The toolkit's own colour ids. They share the look-and-feel's colour id space with JUCE's widget colour ids,
    which all lie at 0x1000000 or above, so the two never collide. */
enum ColourPaletteIDs : int
{
    CPID_Header_Bkg = 0,
    CPID_Header_Fg = 1,
    CPID_Header_ButtonBkg = 2,
    CPID_Header_DownButtonBkg = 3,
    CPID_Header_ButtonFg = 4,
    CPID_Header_DownButtonFg = 5,
    CPID_TextEditor_Bkg = 6,
    CPID_TextEditor_Fg = 7,
    CPID_TextEditor_Highlight_Bkg = 8,
    CPID_TextEditor_Highlight_Fg = 9,
    CPID_TextEditor_Selected_Bkg = 10,
    CPID_TextEditor_Selected_Fg = 11,
    CPID_TextEditor_Selected_Highlight_Bkg = 12,
    CPID_TextEditor_Selected_Highlight_Fg = 13,
    CPID_TextEditor_Alt_Bkg = 14,
    CPID_TextEditor_Alt_Fg = 15,
    CPID_TextEditor_Alt_Highlight_Bkg = 16,
    CPID_TextEditor_Alt_Highlight_Fg = 17,
    CPID_TextEditor_Alt_Selected_Bkg = 18,
    CPID_TextEditor_Alt_Selected_Fg = 19,
    CPID_TextEditor_Alt_Selected_Highlight_Bkg = 20,
    CPID_TextEditor_Alt_Selected_Highlight_Fg = 21,
    CPID_PinEditor_Bkg = 22,
    CPID_PinEditor_Fg = 23,
    CPID_PinEditor_Disabled_Bkg = 24,
    CPID_PinEditor_Disabled_Fg = 25,
    CPID_Combobox_Down_Bkg = 26,
    CPID_Combobox_Down_Fg = 27,
    CPID_Combobox_DownOutline = 28,
    CPID_Combobox_Menu_Bkg = 29,
    CPID_Combobox_Menu_Fg = 30,
    CPID_Combobox_Menu_Selected_Fg = 31,
    CPID_Combobox_Menu_Separator = 32,
    CPID_WidgetTitle_Bkg = 33,
    CPID_WidgetTitle_AltBkg = 34,
    CPID_WidgetTitle_Fg = 35,
    CPID_WidgetContent_Bkg = 36,
    CPID_WidgetContent_Fg = 37,
    CPID_WidgetOptionalButton_Fg = 38,
    CPID_WidgetOptionalButton_Bkg = 39,
    CPID_WidgetOptionalButton_Down_Fg = 40,
    CPID_WidgetOptionalButton_Down_Bkg = 41,
    CPID_SelectedWidgetTitle_Bkg = 42,
    CPID_SelectedWidgetTitle_Fg = 43,
    CPID_SelectedWidgetContent_Bkg = 44,
    CPID_SelectedWidgetContent_Fg = 45,
    CPID_WidgetOptionContent_Fg = 46,
    CPID_WidgetOptionContent_Bkg0 = 47,
    CPID_WidgetOptionContent_Bkg1 = 48,
    CPID_SelectedWidgetOptionContent_Fg = 49,
    CPID_SelectedWidgetOptionContent_Bkg = 50,
    CPID_OnOffButton_On_Fg = 51,
    CPID_OnOffButton_On_Ball = 52,
    CPID_OnOffButton_On_Outline = 53,
    CPID_OnOffButton_On_Bkg = 54,
    CPID_OnOffButton_Off_Fg = 55,
    CPID_OnOffButton_Off_Ball = 56,
    CPID_OnOffButton_Off_Outline = 57,
    CPID_OnOffButton_Off_Bkg = 58,
    CPID_OnOffButton_Alt_On_Fg = 59,
    CPID_OnOffButton_Alt_On_Ball = 60,
    CPID_OnOffButton_Alt_On_Outline = 61,
    CPID_OnOffButton_Alt_On_Bkg = 62,
    CPID_StackableList_TitleBar_Fg = 63,
    CPID_StackableList_TitleBar_AltFg = 64,
    CPID_StackableList_TitleBar_Bkg = 65,
    CPID_StackableList_TitleBar_AltBkg = 66,
    CPID_StackableList_OptionalButton_Label_Fg = 67,
    CPID_StackableList_OptionalButton_Label_Bkg = 68,
    CPID_StackableList_TitleBar_NW_Bkg = 69,
    CPID_StackableList_TitleBar_NW_AltBkg = 70,
    CPID_StackableList_TitleBar_Sys_Bkg = 71,
    CPID_StackableList_TitleBar_Sys_AltBkg = 72,
    CPID_InfoText_Fg = 73,
    CPID_Popup_Header_Bkg = 74,
    CPID_Popup_Header_Fg = 75,
    CPID_Popup_Content_Bkg = 76,
    CPID_Popup_Footer_Bkg = 77,
    CPID_Popup_SemiTransparentBackground = 78,
    CPID_PopupInfo_ErrorIcon = 79,
    CPID_PopupInfo_WarningIcon = 80,
    CPID_PopupInfo_InfoIcon = 81,
    CPID_PopupInfo_Fg = 82,
    CPID_Toolbar_Bkg = 83,
    CPID_Toolbar_Label = 84,
    CPID_Warning = 85,
    CPID_Update = 86,
    CPID_Error = 87,
    CPID_Transparent = 88,
    CPID_White = 89,
    CPID_Black = 90,
    CPID_Orange = 91,
    CPID_Disabled_Bkg = 92,
    CPID_Disabled_Fg = 93,
    CPID_QuietMode_Fg = 94,
    CPID_QuietMode_Bkg = 95,
    CPID_ContentBackground = 96,
    CPID_ContentTransparentBackground = 97,
    CPID_BlockBackgroundLevel0 = 98,
    CPID_BlockBackgroundLevel1 = 99,
    CPID_TitleTextLevel0 = 100,
    CPID_TitleTextLevel1 = 101,
    CPID_SliderTrack = 102,
    CPID_SliderUsedTrack = 103,
    CPID_SliderCursor = 104,
    CPID_Scrollbar_Down = 105,
    CPID_BlockBaseShrinkableBackground = 106,
    CPID_BlockBaseShrinkableTitle = 107,
};

/** The toolkit's table of named colours (one skin, "Skin 1") and the push of that table into a look-and-feel,
    in colour or turned grey. Owned by the look-and-feel; components only ever ask findColour for an id.
    Message thread only. */
class ColourPalette
{
public:
    /** One line of a skin: a section header (id -1, no section) or a colour of a section. */
    struct Entry
    {
        int id = -1;
        juce::String name;
        int colourIndex = -1;
        const Entry* section = nullptr;
    };

    /** A named set of entries over a table of distinct colours, each colour held once in order of first use. */
    class Skin
    {
    public:
        explicit Skin(const juce::String& name);

        void initSection(const juce::String& sectionName);
        void initColour(int colourId, const juce::String& name, juce::Colour colour);
        /** Gives an entered id another colour; false when the id is absent. */
        bool SetColour(int colourId, juce::Colour colour);

        /** The stored colour of an id; transparent black when the id is absent or its index out of range. */
        juce::Colour GetColour(int colourId) const;
        juce::Colour GetColourAt(int colourIndex) const;
        const Entry* FindEntry(int colourId) const;

        const juce::String& GetName() const { return m_Name; }
        const std::vector<std::unique_ptr<Entry>>& GetEntries() const { return m_Entries; }
        const juce::Array<juce::Colour>& GetDistinctColours() const { return m_Colours; }
        const juce::Array<int>& GetSectionStarts() const { return m_SectionStarts; }
        int GetNumMappedIds() const { return m_EntriesById.size(); }

    private:
        juce::String m_Name;
        juce::Array<juce::Colour> m_Colours;
        const Entry* m_CurrentSection = nullptr;
        std::vector<std::unique_ptr<Entry>> m_Entries;
        juce::HashMap<int, const Entry*> m_EntriesById { 101 };
        juce::Array<int> m_SectionStarts;
    };

    ColourPalette();

    /** Adds a program's own colour under an id to the current skin's "Custom" section, or gives an id added
        before its new colour. The next push writes it into the look-and-feel. */
    void AddCustom(int colourId, juce::Colour colour);

    /** Writes every colour of the current skin into the look-and-feel (grey on request), then the follow-on
        colours, and makes it the desktop's default. A null target reuses the one of the last push. */
    void ResetLookAndFeelColours(juce::LookAndFeel* lookAndFeel, bool grey);

    const Skin* GetCurrentSkin() const { return m_CurrentSkin; }
    bool IsGrey() const { return m_Grey; }

    /** Grey of a colour as the push makes it: saturation 0, alpha kept. */
    static juce::Colour ToGrey(juce::Colour colour);

private:
    void _BuildSkin1(Skin& skin);

    std::vector<std::unique_ptr<Skin>> m_Skins;
    Skin* m_CurrentSkin = nullptr;
    bool m_HasCustomSection = false;
    juce::LookAndFeel* m_LookAndFeel = nullptr;
    bool m_Grey = false;
};

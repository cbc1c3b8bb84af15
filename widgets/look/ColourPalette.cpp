/*
 * Holds the application's colours as a skin and copies them into a JUCE look-and-feel. The
 * constructor feeds the built-in table row by row into a skin, which keeps an ordered list of
 * section headers and colour entries, a map from id to entry, and a list of distinct colours that
 * the entries refer to by index. AddCustom changes or extends the current skin, but the result
 * reaches the look-and-feel only at the next ResetLookAndFeelColours. That call pushes the skin's
 * entries first and then a second table of JUCE colours derived from them.
 */
#include "widgets/look/ColourPalette.h"

namespace
{
/** One line of the shipped skin: a non-null section opens a new section before the colour. */
struct SkinRow
{
    // Null keeps the section opened by an earlier row, so moving a row can move its colour to
    // another section.
    const char* section;
    // Either a palette id or one of JUCE's own colour ids; both kinds share one number space in
    // the skin's map and in the look-and-feel.
    int id;
    const char* name;
    // Alpha comes first, so 0x00FFECD9 is fully transparent although its other channels are set.
    // It still counts as a different colour from 0x00000000, because colours are compared by their
    // full value.
    juce::uint32 argb;
};

// 0xFFFFC48A darkened by 0.4 (each channel / 1.4, truncated).
constexpr juce::uint32 kAltTextDarkened = 0xFFB68C62;

// The first row has to name a section, since an entry without one is treated as a header and
// skipped when colours are set or pushed. An id may occur twice, as CPID_Black does: both rows
// become entries, and the map keeps the later one. Rows with repeated ids should carry the same
// colour, or a walk over the list and a lookup by id would first meet different values.
const SkinRow kSkin1[] = {
    { "ResizableWindow", juce::ResizableWindow::backgroundColourId, "ResizableWindow::backgroundColourId", 0xFF14181A },
    { "Custom", CPID_White, "CPID_White", 0xFFFFFFFF },
    { nullptr, CPID_Black, "CPID_Black", 0xFF000000 },
    { nullptr, CPID_Transparent, "CPID_Transparent", 0x00000000 },
    { nullptr, CPID_Disabled_Fg, "CPID_Disabled_Fg", 0xFFD3D3D3 }, // Colours::lightgrey
    { nullptr, CPID_Disabled_Bkg, "CPID_Disabled_Bkg", 0xFF849599 },
    { nullptr, CPID_QuietMode_Fg, "CPID_QuietMode_Fg", 0xFFFFC48A },
    { nullptr, CPID_QuietMode_Bkg, "CPID_QuietMode_Bkg", 0xFF403932 },
    { "Header", CPID_Header_Bkg, "CPID_Header_Bkg", 0xFF2C3438 },
    { nullptr, CPID_Header_Fg, "CPID_Header_Fg", 0xFF475C66 },
    { nullptr, CPID_Header_ButtonBkg, "CPID_Header_ButtonBkg", 0xFF475C66 },
    { nullptr, CPID_Header_DownButtonBkg, "CPID_Header_DownButtonBkg", 0xFF48B3B3 },
    { nullptr, CPID_Header_ButtonFg, "CPID_Header_ButtonFg", 0xFFB3B3B3 },
    { nullptr, CPID_Header_DownButtonFg, "CPID_Header_DownButtonFg", 0xFFFFFFFF },
    { "Widget", CPID_WidgetTitle_Bkg, "CPID_WidgetTitle_Bkg", 0xFF475C66 },
    { nullptr, CPID_WidgetTitle_AltBkg, "CPID_WidgetTitle_AltBkg", 0xFF3B4C54 },
    { nullptr, CPID_WidgetTitle_Fg, "CPID_WidgetTitle_Fg", 0xFFB3B3B3 },
    { nullptr, CPID_WidgetContent_Bkg, "CPID_WidgetContent_Bkg", 0xFF293033 },
    { nullptr, CPID_WidgetContent_Fg, "CPID_WidgetContent_Fg", 0xFF8A9699 },
    { nullptr, CPID_WidgetOptionalButton_Fg, "CPID_WidgetOptionalButton_Fg", 0xFFB3B3B3 },
    { nullptr, CPID_WidgetOptionalButton_Bkg, "CPID_WidgetOptionalButton_Bkg", 0xFF607580 },
    { nullptr, CPID_WidgetOptionalButton_Down_Fg, "CPID_WidgetOptionalButton_Down_Fg", 0xFFE6E6E6 },
    { nullptr, CPID_WidgetOptionalButton_Down_Bkg, "CPID_WidgetOptionalButton_Down_Bkg", 0xFF48B3B3 },
    { nullptr, CPID_SelectedWidgetTitle_Bkg, "CPID_SelectedWidgetTitle_Bkg", 0xFF455963 },
    { nullptr, CPID_SelectedWidgetTitle_Fg, "CPID_SelectedWidgetTitle_Fg", 0xFFB3B3B3 },
    { nullptr, CPID_SelectedWidgetContent_Bkg, "CPID_SelectedWidgetContent_Bkg", 0xFF607580 },
    { nullptr, CPID_SelectedWidgetContent_Fg, "CPID_SelectedWidgetContent_Fg", 0xFFE6E6E6 },
    { nullptr, CPID_WidgetOptionContent_Fg, "CPID_WidgetOptionContent_Fg", 0xFFB3B3B3 },
    { nullptr, CPID_WidgetOptionContent_Bkg0, "CPID_WidgetOptionContent_Bkg0", 0xFF333C40 },
    { nullptr, CPID_WidgetOptionContent_Bkg1, "CPID_WidgetOptionContent_Bkg1", 0xFF2D3438 },
    { nullptr, CPID_SelectedWidgetOptionContent_Fg, "CPID_SelectedWidgetOptionContent_Fg", 0xFFFFFFFF },
    { nullptr, CPID_SelectedWidgetOptionContent_Bkg, "CPID_SelectedWidgetOptionContent_Bkg", 0xFF45ADAD },
    { "On/Off button", CPID_OnOffButton_On_Fg, "CPID_OnOffButton_On_Fg", 0xFFE6E6E6 },
    { nullptr, CPID_OnOffButton_On_Ball, "CPID_OnOffButton_On_Ball", 0xFF64C7CC },
    { nullptr, CPID_OnOffButton_On_Outline, "CPID_OnOffButton_On_Outline", 0xFFC0D4D8 },
    { nullptr, CPID_OnOffButton_On_Bkg, "CPID_OnOffButton_On_Bkg", 0xFF48B3B3 },
    { nullptr, CPID_OnOffButton_Off_Fg, "CPID_OnOffButton_Off_Fg", 0xFF667B80 },
    { nullptr, CPID_OnOffButton_Off_Ball, "CPID_OnOffButton_Off_Ball", 0xFF607580 },
    { nullptr, CPID_OnOffButton_Off_Outline, "CPID_OnOffButton_Off_Outline", 0xFF667B80 },
    { nullptr, CPID_OnOffButton_Off_Bkg, "CPID_OnOffButton_Off_Bkg", 0xFF475C66 },
    { nullptr, CPID_OnOffButton_Alt_On_Fg, "CPID_OnOffButton_Alt_On_Fg", 0xFF2D3438 },
    { nullptr, CPID_OnOffButton_Alt_On_Ball, "CPID_OnOffButton_Alt_On_Ball", 0xFFFFC48A },
    { nullptr, CPID_OnOffButton_Alt_On_Outline, "CPID_OnOffButton_Alt_On_Outline", 0x00FFECD9 },
    { nullptr, CPID_OnOffButton_Alt_On_Bkg, "CPID_OnOffButton_Alt_On_Bkg", 0xFFFFC48A },
    { "Stackable list", CPID_StackableList_TitleBar_Fg, "CPID_StackableList_TitleBar_Fg", 0xFFB2B2B2 },
    { nullptr, CPID_StackableList_TitleBar_AltFg, "CPID_StackableList_TitleBar_AltFg", 0xFF8A9699 },
    { nullptr, CPID_StackableList_TitleBar_Bkg, "CPID_StackableList_TitleBar_Bkg", 0xFF38464D },
    { nullptr, CPID_StackableList_TitleBar_AltBkg, "CPID_StackableList_TitleBar_AltBkg", 0xFF3B454A },
    { nullptr, CPID_StackableList_OptionalButton_Label_Fg, "CPID_StackableList_OptionalButton_Label_Fg", 0xFFE6E6E6 },
    { nullptr, CPID_StackableList_OptionalButton_Label_Bkg, "CPID_StackableList_OptionalButton_Label_Bkg", 0x00000000 },
    { nullptr, CPID_StackableList_TitleBar_NW_Bkg, "CPID_StackableList_TitleBar_NW_Bkg", 0xFF38464D },
    { nullptr, CPID_StackableList_TitleBar_NW_AltBkg, "CPID_StackableList_TitleBar_NW_AltBkg", 0xFF2A3439 },
    { nullptr, CPID_StackableList_TitleBar_Sys_Bkg, "CPID_StackableList_TitleBar_Sys_Bkg", 0xFF333C40 },
    { nullptr, CPID_StackableList_TitleBar_Sys_AltBkg, "CPID_StackableList_TitleBar_Sys_AltBkg", 0xFF3B454A },
    { "Info text", CPID_InfoText_Fg, "CPID_InfoText_Fg", 0xFF475C66 },
    { "Popup Window", CPID_Popup_Header_Bkg, "CPID_Popup_Header_Bkg", 0xFF475C66 },
    { nullptr, CPID_Popup_Header_Fg, "CPID_Popup_Header_Fg", 0xFFB3B3B3 },
    { nullptr, CPID_Popup_Content_Bkg, "CPID_Popup_Content_Bkg", 0xFF252B2E },
    { nullptr, CPID_Popup_Footer_Bkg, "CPID_Popup_Footer_Bkg", 0xFF1F2426 },
    { nullptr, CPID_Popup_SemiTransparentBackground, "CPID_Popup_SemiTransparentBackground", 0xCC17191A },
    { "Popup Info", CPID_PopupInfo_ErrorIcon, "CPID_PopupInfo_ErrorIcon", 0xFFE0436B },
    { nullptr, CPID_PopupInfo_WarningIcon, "CPID_PopupInfo_WarningIcon", 0xFFBFD941 },
    { nullptr, CPID_PopupInfo_InfoIcon, "CPID_PopupInfo_InfoIcon", 0xFFB3B3B3 },
    { nullptr, CPID_PopupInfo_Fg, "CPID_PopupInfo_Fg", 0xFFB3B3B3 },
    { nullptr, CPID_Toolbar_Bkg, "CPID_Toolbar_Bkg", 0xFF2D3438 },
    { nullptr, CPID_Toolbar_Label, "CPID_Toolbar_Label", 0xFFB3B3B3 },
    { "Label", juce::Label::backgroundColourId, "Label::backgroundColourId", 0x00000000 },
    { nullptr, juce::Label::textColourId, "Label::textColourId", 0xFFB3B3B3 },
    { nullptr, juce::Label::outlineColourId, "Label::outlineColourId", 0x00000000 },
    { nullptr, juce::Label::backgroundWhenEditingColourId, "Label::backgroundWhenEditingColourId", 0x00000000 },
    { nullptr, juce::Label::textWhenEditingColourId, "Label::textWhenEditingColourId", 0xFF566569 },
    { nullptr, juce::Label::outlineWhenEditingColourId, "Label::outlineWhenEditingColourId", 0x00000000 },
    { "TextEditor", CPID_TextEditor_Bkg, "CPID_TextEditor_Bkg", 0xFF242B2E },
    { nullptr, CPID_TextEditor_Fg, "CPID_TextEditor_Fg", 0xFF8A9699 },
    { nullptr, CPID_TextEditor_Highlight_Bkg, "CPID_TextEditor_Highlight_Bkg", 0xFF00AAFF },
    { nullptr, CPID_TextEditor_Highlight_Fg, "CPID_TextEditor_Highlight_Fg", 0xFFFFFFFF },
    { nullptr, CPID_TextEditor_Selected_Bkg, "CPID_TextEditor_Selected_Bkg", 0xFF242B2E },
    { nullptr, CPID_TextEditor_Selected_Fg, "CPID_TextEditor_Selected_Fg", 0xFFFFFFFF },
    { nullptr, CPID_TextEditor_Selected_Highlight_Bkg, "CPID_TextEditor_Selected_Highlight_Bkg", 0xFF00AAFF },
    { nullptr, CPID_TextEditor_Selected_Highlight_Fg, "CPID_TextEditor_Selected_Highlight_Fg", 0xFFFFFFFF },
    { nullptr, CPID_TextEditor_Alt_Bkg, "CPID_TextEditor_Alt_Bkg", 0xFF242B2E },
    { nullptr, CPID_TextEditor_Alt_Fg, "CPID_TextEditor_Alt_Fg", kAltTextDarkened },
    { nullptr, CPID_TextEditor_Alt_Highlight_Bkg, "CPID_TextEditor_Alt_Highlight_Bkg", 0xFF00AAFF },
    { nullptr, CPID_TextEditor_Alt_Highlight_Fg, "CPID_TextEditor_Alt_Highlight_Fg", kAltTextDarkened },
    { nullptr, CPID_TextEditor_Alt_Selected_Bkg, "CPID_TextEditor_Alt_Selected_Bkg", 0xFF242B2E },
    { nullptr, CPID_TextEditor_Alt_Selected_Fg, "CPID_TextEditor_Alt_Selected_Fg", 0xFFFFC484 },
    { nullptr, CPID_TextEditor_Alt_Selected_Highlight_Bkg, "CPID_TextEditor_Alt_Selected_Highlight_Bkg", 0xFF00AAFF },
    { nullptr, CPID_TextEditor_Alt_Selected_Highlight_Fg, "CPID_TextEditor_Alt_Selected_Highlight_Fg", 0xFFFFC48A },
    { nullptr, juce::TextEditor::outlineColourId, "TextEditor::outlineColourId", 0xFF1F2426 },
    { nullptr, juce::TextEditor::focusedOutlineColourId, "TextEditor::focusedOutlineColourId", 0xFFFFFFFF },
    { "PopupMenu", juce::PopupMenu::backgroundColourId, "PopupMenu::backgroundColourId", 0xFF1F2426 },
    { nullptr, juce::PopupMenu::textColourId, "PopupMenu::textColourId", 0xFF8A9699 },
    { nullptr, juce::PopupMenu::highlightedBackgroundColourId, "PopupMenu::highlightedBackgroundColourId", 0xFF1F2426 },
    { nullptr, juce::PopupMenu::highlightedTextColourId, "PopupMenu::highlightedTextColourId", 0xFFFFFFFF },
    { "TabbedButtonBar", juce::TabbedButtonBar::frontTextColourId, "TabbedButtonBar::frontTextColourId", 0xFF45ADAD },
    { nullptr, juce::TabbedButtonBar::frontOutlineColourId, "TabbedButtonBar::frontOutlineColourId", 0xFF45ADAD },
    { "PinEditor", CPID_PinEditor_Bkg, "CPID_PinEditor_Bkg", 0xFF1F2426 },
    { nullptr, CPID_PinEditor_Fg, "CPID_PinEditor_Fg", 0xFFFFFFFF },
    { nullptr, CPID_PinEditor_Disabled_Bkg, "CPID_PinEditor_Disabled_Bkg", 0xFF000000 },
    { nullptr, CPID_PinEditor_Disabled_Fg, "CPID_PinEditor_Disabled_Fg", 0xFF1F2426 },
    { "TextButton", juce::TextButton::buttonColourId, "TextButton::buttonColourId", 0xFF2D3438 },
    { nullptr, juce::TextButton::buttonOnColourId, "TextButton::buttonOnColourId", 0xFF8A9699 },
    { nullptr, juce::TextButton::textColourOffId, "TextButton::textColourOffId", 0xFF8A9699 },
    { nullptr, juce::TextButton::textColourOnId, "TextButton::textColourOnId", 0xFFB3B3B3 },
    { "Combobox", juce::ComboBox::backgroundColourId, "ComboBox::backgroundColourId", 0xFF323B40 },
    { nullptr, CPID_Combobox_Down_Bkg, "CPID_Combobox_Down_Bkg", 0xFF2B5B59 },
    { nullptr, juce::ComboBox::textColourId, "ComboBox::textColourId", 0xFF8A9699 },
    { nullptr, CPID_Combobox_Down_Fg, "CPID_Combobox_Down_Fg", 0xFF64CCC9 },
    { nullptr, juce::ComboBox::buttonColourId, "ComboBox::buttonColourId", 0xFF2C3438 },
    { nullptr, juce::ComboBox::outlineColourId, "ComboBox::outlineColourId", 0xFF839498 },
    { nullptr, CPID_Combobox_DownOutline, "CPID_Combobox_DownOutline", 0xFF64CCC9 },
    { nullptr, CPID_Combobox_Menu_Bkg, "CPID_Combobox_Menu_Bkg", 0x001F2426 },
    { nullptr, CPID_Combobox_Menu_Fg, "CPID_Combobox_Menu_Fg", 0xFF849699 },
    { nullptr, CPID_Combobox_Menu_Selected_Fg, "CPID_Combobox_Menu_Selected_Fg", 0xFFE6E6E6 },
    { nullptr, CPID_Combobox_Menu_Separator, "CPID_Combobox_Menu_Separator", 0xFF333C40 },
    { "Listbox", juce::ListBox::backgroundColourId, "ListBox::backgroundColourId", 0xFF1D2224 },
    { "Slider", CPID_SliderTrack, "CPID_SliderTrack", 0xFF566569 },
    { nullptr, CPID_SliderUsedTrack, "CPID_SliderUsedTrack", 0xFF64C7CC },
    { nullptr, CPID_SliderCursor, "CPID_SliderCursor", 0xFFEDF9FF },
    { "Scrollbar", juce::ScrollBar::ColourIds::thumbColourId, "ScrollBar::ColourIds::thumbColourId", 0x26BBFFFF },
    { nullptr, CPID_Scrollbar_Down, "CPID_Scrollbar_Down", 0xFF48B3B3 },
    { "AlertWindow", juce::AlertWindow::backgroundColourId, "AlertWindow::backgroundColourId", 0xFF293033 },
    { nullptr, juce::AlertWindow::textColourId, "AlertWindow::textColourId", 0xFF8A9699 },
    { nullptr, juce::AlertWindow::outlineColourId, "AlertWindow::outlineColourId", 0xFF8A9699 },
    { nullptr, juce::FileChooserDialogBox::titleTextColourId, "FileChooserDialogBox::titleTextColourId", 0xFF8A9699 },
    { "Indicators", CPID_Warning, "CPID_Warning", 0xFFDADA98 },
    { nullptr, CPID_Update, "CPID_Update", 0xFF48B3B3 },
    { nullptr, CPID_Error, "CPID_Error", 0xFFFF9E9E },
    { nullptr, CPID_Black, "CPID_Black", 0xFF000000 },
    { nullptr, CPID_Orange, "CPID_Orange", 0xFFFFA500 }, // Colours::orange
    { nullptr, CPID_ContentBackground, "CPID_ContentBackground", 0xFFFFFFFF },
    { nullptr, CPID_ContentTransparentBackground, "CPID_ContentTransparentBackground", 0xE6FFFFFF },
    { nullptr, CPID_BlockBackgroundLevel0, "CPID_BlockBackgroundLevel0", 0xFFFFFFFF },
    { nullptr, CPID_BlockBackgroundLevel1, "CPID_BlockBackgroundLevel1", 0xFFFFFFFF },
    { nullptr, CPID_TitleTextLevel0, "CPID_TitleTextLevel0", 0xFF566569 },
    { nullptr, CPID_TitleTextLevel1, "CPID_TitleTextLevel1", 0xFF566569 },
    { nullptr, CPID_BlockBaseShrinkableBackground, "CPID_BlockBaseShrinkableBackground", 0xFFFFFFFF },
    { nullptr, CPID_BlockBaseShrinkableTitle, "CPID_BlockBaseShrinkableTitle", 0xFF566569 },
};

/** Colours set after the skin, never greyed: a palette id, or another colour already in the look-and-feel. */
struct FollowOn
{
    int target;
    // Read as a palette id when fromPalette is true, otherwise as an id to look up in the
    // look-and-feel being filled.
    int source;
    bool fromPalette;
};

// Order matters here: the file browser and directory rows read back TextEditor colours that the
// rows above them have just set. For example, CPID_TextEditor_Bkg, 0xFF242B2E in the built-in
// skin, goes to TextEditor::backgroundColourId and from there to the path box background. Put the
// other way round, the path box would take whatever the look-and-feel held before. The first row
// replaces the file chooser title colour that the skin table also sets.
const FollowOn kFollowOns[] = {
    { juce::FileChooserDialogBox::titleTextColourId, CPID_WidgetTitle_Fg, true },
    { juce::TextEditor::backgroundColourId, CPID_TextEditor_Bkg, true },
    { juce::TextEditor::textColourId, CPID_TextEditor_Fg, true },
    { juce::TextEditor::highlightColourId, CPID_TextEditor_Highlight_Bkg, true },
    { juce::TextEditor::highlightedTextColourId, CPID_TextEditor_Highlight_Fg, true },
    { juce::FileBrowserComponent::currentPathBoxBackgroundColourId, juce::TextEditor::backgroundColourId, false },
    { juce::FileBrowserComponent::currentPathBoxTextColourId, juce::TextEditor::textColourId, false },
    { juce::FileBrowserComponent::currentPathBoxArrowColourId, juce::TextEditor::textColourId, false },
    { juce::FileBrowserComponent::filenameBoxBackgroundColourId, juce::TextEditor::backgroundColourId, false },
    { juce::FileBrowserComponent::filenameBoxTextColourId, juce::TextEditor::textColourId, false },
    { juce::DirectoryContentsDisplayComponent::highlightColourId, juce::TextEditor::highlightColourId, false },
    { juce::DirectoryContentsDisplayComponent::textColourId, juce::TextEditor::textColourId, false },
    { juce::DirectoryContentsDisplayComponent::highlightedTextColourId, juce::TextEditor::highlightedTextColourId,
      false },
    { juce::TreeView::evenItemsColourId, CPID_WidgetOptionContent_Bkg0, true },
    { juce::TreeView::oddItemsColourId, CPID_WidgetOptionContent_Bkg1, true },
    { juce::TreeView::selectedItemBackgroundColourId, CPID_SelectedWidgetOptionContent_Bkg, true },
    { juce::TreeView::linesColourId, CPID_WidgetOptionContent_Fg, true },
    { juce::TreeView::backgroundColourId, CPID_WidgetOptionContent_Bkg0, true },
    { juce::TooltipWindow::backgroundColourId, CPID_WidgetTitle_Bkg, true },
    { juce::TooltipWindow::outlineColourId, CPID_WidgetTitle_Fg, true },
};
} // namespace

ColourPalette::Skin::Skin(const juce::String& name) : m_Name(name) {}

// Opens a section by adding a header entry to the same list as the colours. The header's own
// section is left unset, and that is how SetColour and ResetLookAndFeelColours tell it from a
// colour. Colours added afterwards belong to this section until the next call.
void ColourPalette::Skin::initSection(const juce::String& sectionName)
{
    auto header = std::make_unique<Entry>();
    header->name = sectionName;
    // Taken before the header is added, so it is the header's own index. The built-in table gives
    // 0, 2 and 10 for its first three sections: a header and one colour, then a header and seven
    // colours.
    m_SectionStarts.add((int) m_Entries.size());
    // The plain pointer is fetched before the move empties the unique pointer. It stays valid when
    // the list grows, because the entry itself stays where it was allocated.
    m_CurrentSection = header.get();
    m_Entries.push_back(std::move(header));
}

namespace
{
/** The index of a colour in a skin's distinct colours, added at the end when it is new. */
int indexOfColour(juce::Array<juce::Colour>& colours, juce::Colour colour)
{
    // Compares the full ARGB value, alpha included, and returns the first match, so equal colours
    // share one index.
    for (int i = 0; i < colours.size(); ++i)
        if (colours.getReference(i).getARGB() == colour.getARGB())
            return i;
    // New colours go only at the end, since entries store indices and an insertion further up
    // would shift what they refer to.
    colours.add(colour);
    return colours.size() - 1;
}
} // namespace

// Recolours an id that the skin already has and returns false, with nothing changed, when it has
// none. The entry is pointed at another index instead of the stored colour being overwritten,
// because other ids may share that colour: CPID_Header_Fg and CPID_Header_ButtonBkg both start as
// 0xFF475C66, and changing one leaves the other alone. The former colour stays in the list even if
// no entry uses it any more.
bool ColourPalette::Skin::SetColour(int colourId, juce::Colour colour)
{
    // Every entry of the id, so a push (which walks the list) and a lookup (which uses the map) agree.
    bool found = false;
    for (auto& entry : m_Entries)
    {
        // Headers are passed over, as they carry no colour id of their own to match.
        if (entry->section != nullptr && entry->id == colourId)
        {
            entry->colourIndex = indexOfColour(m_Colours, colour);
            found = true;
        }
    }
    return found;
}

// Appends a colour entry to the current section, so initSection has to come first. Nothing checks
// whether the id is already present: a repeated id gets a second entry, and the map then leads to
// the newer one. AddCustom avoids this by trying SetColour first.
void ColourPalette::Skin::initColour(int colourId, const juce::String& name, juce::Colour colour)
{
    int index = -1;
    // Looks for the same colour among those stored so far. In the built-in skin CPID_Header_Fg is
    // the tenth distinct colour and gets index 9; CPID_Header_ButtonBkg has the same value and
    // reuses 9.
    for (int i = 0; i < m_Colours.size(); ++i)
    {
        if (m_Colours.getReference(i).getARGB() == colour.getARGB())
        {
            index = i;
            break;
        }
    }
    if (index < 0)
    {
        // The size before the addition is the index that the new colour will have.
        index = m_Colours.size();
        m_Colours.add(colour);
    }

    auto entry = std::make_unique<Entry>();
    entry->id = colourId;
    entry->name = name;
    entry->colourIndex = index;
    entry->section = m_CurrentSection;
    // The map only refers to the entry, while the list owns it, so the pointer must be taken
    // before the entry is moved into the list.
    m_EntriesById.set(colourId, entry.get());
    m_Entries.push_back(std::move(entry));
}

// Returns null for an unknown id. The entry remains the skin's property, and for an id with
// several entries it is the one added last.
const ColourPalette::Entry* ColourPalette::Skin::FindEntry(int colourId) const
{
    return m_EntriesById.contains(colourId) ? m_EntriesById[colourId] : nullptr;
}

juce::Colour ColourPalette::Skin::GetColourAt(int colourIndex) const
{
    // An index outside the list gives transparent black instead of reading past the end.
    if (colourIndex < 0 || colourIndex >= m_Colours.size())
        return juce::Colour(0x00000000);
    return m_Colours.getReference(colourIndex);
}

// Goes from id to entry to colour index. An unknown id gives transparent black, which is also the
// real value of ids such as CPID_Transparent; a caller that must tell the two apart needs
// FindEntry.
juce::Colour ColourPalette::Skin::GetColour(int colourId) const
{
    const Entry* entry = FindEntry(colourId);
    return entry != nullptr ? GetColourAt(entry->colourIndex) : juce::Colour(0x00000000);
}

ColourPalette::ColourPalette()
{
    auto skin = std::make_unique<Skin>("Skin 1");
    _BuildSkin1(*skin);
    // Kept as a plain pointer to the skin that m_Skins owns, and read before the move leaves the
    // local pointer empty.
    m_CurrentSkin = skin.get();
    m_Skins.push_back(std::move(skin));
}

// Gives an id a colour in the current skin. A known id keeps its name and section and is only
// recoloured; a new one is appended under a custom section. A second call with the same new id
// finds the entry made by the first and recolours it, so no duplicate arises.
void ColourPalette::AddCustom(int colourId, juce::Colour colour)
{
    // The test for a missing skin must come first, as SetColour is called through that pointer.
    // SetColour does the recolouring itself, so a true result means the work is done.
    if (m_CurrentSkin == nullptr || m_CurrentSkin->SetColour(colourId, colour))
        return;
    // The flag covers only the section opened here, not the one of the same name in the built-in
    // table. That section is opened once, at the end of the list, and stays current for later
    // additions.
    if (! m_HasCustomSection)
    {
        m_CurrentSkin->initSection("Custom");
        m_HasCustomSection = true;
    }
    // The name is made from the number, so id 5000 becomes "Custom 5000".
    m_CurrentSkin->initColour(colourId, "Custom " + juce::String(colourId), colour);
}

void ColourPalette::_BuildSkin1(Skin& skin)
{
    for (const SkinRow& row : kSkin1)
    {
        // The section has to be opened before the row's colour is added, or the colour would join
        // the previous section.
        if (row.section != nullptr)
            skin.initSection(row.section);
        skin.initColour(row.id, row.name, juce::Colour(row.argb));
    }
}

// Removing the saturation keeps alpha and brightness, and brightness in JUCE's model is the
// largest channel. So 0xFF48B3B3 becomes 0xFFB3B3B3, and 0xFFFFC48A becomes plain white. Colours
// that differ only in hue or saturation can therefore end up identical.
juce::Colour ColourPalette::ToGrey(juce::Colour colour)
{
    return colour.withSaturation(0.0f);
}

// Writes the current skin into a look-and-feel and makes it the default. Passing null reuses the
// one given earlier, which allows a refresh after AddCustom or a switch to grey without naming it
// again. The skin keeps its true colours, because greying is applied only to the values being
// written, so a later call with grey false restores them.
void ColourPalette::ResetLookAndFeelColours(juce::LookAndFeel* lookAndFeel, bool grey)
{
    m_Grey = grey;
    if (lookAndFeel != nullptr)
        m_LookAndFeel = lookAndFeel;
    juce::LookAndFeel* target = m_LookAndFeel;
    // Without a target or a skin nothing is written, but the grey setting has already been stored.
    if (target == nullptr || m_CurrentSkin == nullptr)
        return;

    // Entries are written in list order, so for an id with several entries the last one wins, in
    // agreement with the map.
    for (const auto& entry : m_CurrentSkin->GetEntries())
    {
        if (entry->section == nullptr)
            continue;
        juce::Colour colour = m_CurrentSkin->GetColourAt(entry->colourIndex);
        target->setColour(entry->id, grey ? ToGrey(colour) : colour);
    }

    // Runs after the skin's entries so that its values replace theirs where both set the same id.
    // The file chooser title is first written as 0xFF8A9699, or its grey, and then becomes
    // 0xFFB3B3B3, the built-in colour of CPID_WidgetTitle_Fg.
    for (const FollowOn& followOn : kFollowOns)
    {
        // Palette sources are read from the skin and not from the target, where they may already
        // be grey. The sources read from the target were themselves set by earlier rows of this
        // table, so they hold true colours too.
        const juce::Colour colour =
            followOn.fromPalette ? m_CurrentSkin->GetColour(followOn.source) : target->findColour(followOn.source);
        target->setColour(followOn.target, colour);
    }

    // Done last, because JUCE tells the open windows about the change at this point, and they
    // should find the complete set of colours.
    juce::Desktop::getInstance().setDefaultLookAndFeel(target);
}

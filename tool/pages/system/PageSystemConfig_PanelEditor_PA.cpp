/*
 * Fills a two-column grid with read-only text rows and a warning beside them. The item and the
 * document arrive separately, through Set and OnSystemConfigDataChange, in either order; both end
 * in _UpdateContent, which empties the grid and fills it again from whatever is known by then. The
 * cells are members lent to the grid by address. The text fields keep their own copy of the
 * content next to what they display, and the copy menu draws on it.
 */
#include "tool/pages/system/PageSystemConfig_PanelEditor_PA.h"

namespace
{
constexpr int kMargin = 20;
constexpr int kRowHeight = 25;
constexpr int kSDPInset = 7;
constexpr int kChannelWidth = 52;

// The whole literal, markup included, is the key given to juce::translate, so any edit here makes
// an existing translation miss.
const char* const kWarning =
    "<h4 style='text-align:center;'>WARNING !<br>The Stream Name (SDP <b>s</b>&nbsp;field value) is depending on "
    "the system configuration file content. It can change if you modify the configuration.</h4>";
} // namespace

PageSystemConfig_PanelEditor_PA::PageSystemConfig_PanelEditor_PA()
{
    m_Grid.ClearLayout(2);
    addAndMakeVisible(m_Grid);
}

PageSystemConfig_PanelEditor_PA::~PageSystemConfig_PanelEditor_PA()
{
    // Empties the grid while the cells it points to still exist.
    m_Grid.ClearLayout(2);
}

void PageSystemConfig_PanelEditor_PA::Set(KDataListBaseItem::Ptr item)
{
    // A null item or one of another class gives null here, which _UpdateContent shows as an empty
    // grid.
    m_Item = dynamic_cast<KPublicAddress*>(item.get());
    _UpdateContent();
}

void PageSystemConfig_PanelEditor_PA::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
    _UpdateContent();
}

void PageSystemConfig_PanelEditor_PA::_UpdateContent()
{
    m_Grid.ClearLayout(2);
    if (m_Item == nullptr)
    {
        m_Grid.resized();
        return;
    }

    // What the next build writes, computed without building: showing it must not modify the document.
    juce::String sdp = m_Item->m_SDP, streamName = m_Item->m_StreamName;
    // Without a document the values stored in the item are shown; with one, the computed pair
    // replaces both.
    if (m_SystemFile != nullptr)
    {
        const auto stream = m_SystemFile->ComputePublicAddressStream(*m_Item);
        sdp = stream.sdp;
        streamName = stream.streamName;
    }
    m_SDP.text.SetContent(sdp);
    m_StreamName.text.SetContent(streamName);
    // A constant, not read from the item.
    m_Channel.text.SetContent("1");

    m_Grid.AddCellToColumn(0, &m_SDP, 1);
    m_Grid.AddCellToColumn(0, &m_StreamName, 1);
    m_Grid.AddCellToColumn(0, &m_Channel, 1);
    m_Grid.AddCellToColumn(1, &m_Warning, 3);
    m_Grid.resized();
}

int PageSystemConfig_PanelEditor_PA::GetExpectedHeight(int width)
{
    return m_Grid.GetExpectedHeight(width);
}

bool PageSystemConfig_PanelEditor_PA::CanBeDeactivated(juce::String&)
{
    // Nothing can be edited here, so leaving needs no check and the reason stays untouched.
    return true;
}

void PageSystemConfig_PanelEditor_PA::resized()
{
    m_Grid.setBounds(getLocalBounds());
}

//==============================================================================
PageSystemConfig_PanelEditor_PA::TextEditorWithCustomPopupMenu::TextEditorWithCustomPopupMenu()
{
    setReadOnly(true);
    setCaretVisible(false);
}

// The base version is not called, so its standard entries do not appear.
void PageSystemConfig_PanelEditor_PA::TextEditorWithCustomPopupMenu::addPopupMenuItems(juce::PopupMenu& menu,
                                                                                       const juce::MouseEvent*)
{
    menu.addItem(CopySelection, juce::translate("Copy selection"), true);
    menu.addItem(CopyAll, juce::translate("Copy all"), true);
}

void PageSystemConfig_PanelEditor_PA::TextEditorWithCustomPopupMenu::performPopupMenuAction(int menuItemId)
{
    // Only the two copy entries: the standard actions (the id of the first is the toolkit's paste) stay away.
    if (menuItemId == CopySelection)
    {
        copy();
    }
    else if (menuItemId == CopyAll)
    {
        // Selecting just shows the user what was taken; the clipboard text comes from m_Content.
        selectAll();
        juce::SystemClipboard::copyTextToClipboard(m_Content);
    }
}

void PageSystemConfig_PanelEditor_PA::TextEditorWithCustomPopupMenu::SetContent(const juce::String& content)
{
    // Both copies must change together: calling setText alone would leave "Copy all" with the
    // earlier text.
    m_Content = content;
    setText(content, false);
}

//==============================================================================
PageSystemConfig_PanelEditor_PA::GText::GText(const juce::String& caption, int helpId, int expectedHeight,
                                              bool multiLine)
    : helpHandler(this, helpId), captionLabel(caption), m_ExpectedHeight(expectedHeight)
{
    text.setMultiLine(multiLine, true);
    captionLabel.AdjustWidth(kRowHeight);
    addAndMakeVisible(captionLabel);
    addAndMakeVisible(text);
}

void PageSystemConfig_PanelEditor_PA::GText::resized()
{
    // A multi-line field fills the row between its insets: 195 high gives 195 - 14 = 181. A single
    // line is centred: (39 - 25) / 2 = 7.
    const bool multiLine = text.isMultiLine();
    const int y = multiLine ? kSDPInset : (getHeight() - kRowHeight) / 2;
    captionLabel.setTopLeftPosition(kMargin, multiLine ? kSDPInset : y);
    captionLabel.AdjustWidth(kRowHeight);
    // The caption must have its final width before its right edge is read. In a row 600 wide with
    // a short caption, x is 200 and the field 600 - 200 - 20 = 380 wide.
    const int x = juce::jmax(captionLabel.getRight(), getWidth() / 3);
    const int h = multiLine ? getHeight() - 2 * kSDPInset : kRowHeight;
    text.setBounds(x, y, juce::jmax(0, getWidth() - x - kMargin), juce::jmax(0, h));
}

PageSystemConfig_PanelEditor_PA::GSDP::GSDP() : GText(juce::translate("SDP"), 4400, 195, true) {}

PageSystemConfig_PanelEditor_PA::GStreamName::GStreamName() : GText(juce::translate("Stream Name"), 4401, 39, false) {}

PageSystemConfig_PanelEditor_PA::GChannel::GChannel() : GText(juce::translate("Channel"), 4402, 39, false)
{
    text.setJustification(juce::Justification::centred);
}

void PageSystemConfig_PanelEditor_PA::GChannel::resized()
{
    const int y = (getHeight() - kRowHeight) / 2;
    captionLabel.setTopLeftPosition(kMargin, y);
    captionLabel.AdjustWidth(kRowHeight);
    // Fixed width against the right margin: in a row 600 wide, x is 600 - 20 - 52 = 528.
    text.setBounds(getWidth() - kMargin - kChannelWidth, y, kChannelWidth, kRowHeight);
    // Applied to the text already in the field too, which setFont alone would leave as it was. The
    // height is 0.7 * 25 = 17.5.
    text.applyFontToAllText(text.getFont().withHeight(0.7f * (float) kRowHeight));
}

PageSystemConfig_PanelEditor_PA::GWarning::GWarning()
{
    viewer.SetContent(juce::translate(kWarning));
    addAndMakeVisible(viewer);
}

void PageSystemConfig_PanelEditor_PA::GWarning::resized()
{
    viewer.setBounds(getLocalBounds().reduced(kMargin));
}

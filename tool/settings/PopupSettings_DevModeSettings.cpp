/*
 * Shows two developer values as rows with a caption and a number field, and writes edits straight
 * into the matching static of TarvikSettings. Each derived row hands its base the current value
 * and a function that stores a new one; the base turns the text into a number and calls that
 * function. The section owns the rows, stacks them and takes its height from theirs.
 */
#include "tool/settings/PopupSettings_DevModeSettings.h"

#include "foundation/KNumberParser.h"
#include "foundation/TarvikSettings.h"
#include "tool/settings/PopupSettingsPages.h"
#include "widgets/look/ColourPalette.h"

namespace
{
namespace Texts
{
const char* const chunkDelay = "File transfer chunk delay (in milliseconds)";
const char* const heapCycle = "Heap stats collection cycle time (in seconds)";
} // namespace Texts

constexpr int kChunkDelayHelpID = 9101;
constexpr int kHeapCycleHelpID = 9100;
constexpr int kLabelX = 60;
constexpr int kEditorX = 10;
constexpr int kEditorY = 7;
constexpr int kEditorWidth = 40;
constexpr int kEditorHeight = 25;
constexpr int kMinimumHeight = 35;
} // namespace

PopupSettings_DevModeRow::PopupSettings_DevModeRow(const juce::String& label, int helpId, int value,
                                                   std::function<void(int)> apply)
    : m_Label(juce::translate(label)), m_HelpID(helpId), m_HelpHandler(this, helpId), m_Apply(std::move(apply))
{
    m_Editor.setMultiLine(false);
    m_Editor.setColour(juce::TextEditor::backgroundColourId, PopupSettingsPages::EditorBackground);
    m_Editor.setColour(juce::TextEditor::textColourId, PopupSettingsPages::EditorText);
    // Set without a notification and before the listener is added, so showing the current value
    // does not count as an edit.
    m_Editor.setText(juce::String(value), juce::dontSendNotification);
    m_Editor.addListener(this);
    addAndMakeVisible(m_Label);
    addAndMakeVisible(m_Editor);
    // Comes last because it triggers resized, which places the label and the editor.
    setSize(PopupSettingsPages::PageWidth, Height);
}

PopupSettings_DevModeRow::~PopupSettings_DevModeRow()
{
    m_Editor.removeListener(this);
}

// Intermediate texts are applied too: typing 250 can store 2, then 25, then 250, and an emptied
// field stores 0. With an empty m_Apply an edit has no effect.
void PopupSettings_DevModeRow::textEditorTextChanged(juce::TextEditor&)
{
    if (m_Apply)
        m_Apply(KNumberParser::ParseLeadingInteger(m_Editor.getText()));
}

void PopupSettings_DevModeRow::resized()
{
    // In a row 200 wide the label gets 200 - 60 = 140; below a width of 60 it gets 0 instead of a
    // negative width.
    m_Label.setBounds(kLabelX, 0, juce::jmax(0, getWidth() - kLabelX), getHeight());
    m_Editor.setBounds(kEditorX, kEditorY, kEditorWidth, kEditorHeight);
}

PopupSettings_Dev_FileTransferChunkDelay::PopupSettings_Dev_FileTransferChunkDelay()
    : PopupSettings_DevModeRow(Texts::chunkDelay, kChunkDelayHelpID, TarvikSettings::m_FileTransferChunkDelayMs,
                               [](int value) { TarvikSettings::m_FileTransferChunkDelayMs = value; })
{
}

PopupSettings_Dev_HeapStatCollectCycle::PopupSettings_Dev_HeapStatCollectCycle()
    : PopupSettings_DevModeRow(Texts::heapCycle, kHeapCycleHelpID, TarvikSettings::m_HeapStatCollectionCycleTimeSec,
                               [](int value) { TarvikSettings::m_HeapStatCollectionCycleTimeSec = value; })
{
}

//==============================================================================
PopupSettings_DevModeSettings::PopupSettings_DevModeSettings()
{
    m_Rows.add(new PopupSettings_Dev_FileTransferChunkDelay());
    m_Rows.add(new PopupSettings_Dev_HeapStatCollectCycle());
    int height = 0;
    for (auto* row : m_Rows)
    {
        addAndMakeVisible(row);
        height += row->getHeight();
    }
    // Two rows of 35 give a height of 70, so the minimum of 35 would matter only with no rows. The
    // popup's row reads this height to size the section.
    setSize(PopupSettingsPages::PageWidth, juce::jmax(kMinimumHeight, height));
}

PopupSettings_DevModeSettings::~PopupSettings_DevModeSettings() = default;

void PopupSettings_DevModeSettings::paint(juce::Graphics& g)
{
    for (int i = 0; i < m_Rows.size(); ++i)
    {
        // Row 0 takes the first colour and row 1 the second, painted by the section behind its
        // child rows.
        g.setColour(findColour(i % 2 == 0 ? CPID_WidgetOptionContent_Bkg0 : CPID_WidgetOptionContent_Bkg1));
        g.fillRect(m_Rows[i]->getBounds());
    }
}

void PopupSettings_DevModeSettings::resized()
{
    int y = 0;
    for (auto* row : m_Rows)
    {
        // Rows keep their own height and take the full width; the first starts at y = 0 and the
        // second at 35.
        row->setBounds(0, y, getWidth(), row->getHeight());
        y += row->getHeight();
    }
}

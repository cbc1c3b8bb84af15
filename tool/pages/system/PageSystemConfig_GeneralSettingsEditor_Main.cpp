/*
 * Shows the message-recording flag of the document in a one-cell grid and writes a click back into
 * it. Refresh carries the state from document to button, OnChange the other way.
 */
#include "tool/pages/system/PageSystemConfig_GeneralSettingsEditor_Main.h"

namespace
{
constexpr int kMessageRecordingHelpId = 4601;
} // namespace

PageSystemConfig_GeneralSettingsEditor_Main::PageSystemConfig_GeneralSettingsEditor_Main()
    : Widget(juce::translate("GLOBAL SETTINGS"), 0),
      m_MessageRecording(this, juce::translate("Enable Message Recording"), kMessageRecordingHelpId)
{
    addAndMakeVisible(m_Grid);
}

PageSystemConfig_GeneralSettingsEditor_Main::~PageSystemConfig_GeneralSettingsEditor_Main()
{
    // The cell is a member that the grid only points to, so the layout is emptied while the cell
    // still exists.
    m_Grid.ClearLayout(1);
}

void PageSystemConfig_GeneralSettingsEditor_Main::Refresh(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
    m_Grid.ClearLayout(1);
    m_Grid.AddCellToColumn(0, &m_MessageRecording, 1);
    m_MessageRecording.GetButton().setToggleState(m_SystemFile != nullptr && m_SystemFile->m_MessageRecording);
}

void PageSystemConfig_GeneralSettingsEditor_Main::OnResized(juce::Rectangle<int> contentArea)
{
    m_Grid.setBounds(contentArea);
    m_Grid.resized();
}

void PageSystemConfig_GeneralSettingsEditor_Main::OnChange(EditionCallbackSource* source)
{
    if (source != &m_MessageRecording || m_SystemFile == nullptr)
        return;
    // The button still shows the old state here: off means the click asks for on. If the document
    // already records, nothing is stored or flagged.
    const bool recording = ! m_MessageRecording.GetButton().getToggleState();
    if (recording == m_SystemFile->m_MessageRecording)
        return;
    m_SystemFile->m_MessageRecording = recording;
    m_SystemFile->SetModifiedFlag(true);
}

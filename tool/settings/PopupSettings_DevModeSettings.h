#pragma once

#include "widgets/help/HelpHandler.h"
#include "widgets/look/KLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** One row of the developer section: a caption and a small number field whose every change is applied at
    once. Message thread. */
class PopupSettings_DevModeRow : public juce::Component, private juce::TextEditor::Listener
{
public:
    /** apply takes the number read from the field (its leading integer, 0 without digits). */
    PopupSettings_DevModeRow(const juce::String& label, int helpId, int value, std::function<void(int)> apply);
    ~PopupSettings_DevModeRow() override;

    void resized() override;

    juce::TextEditor& GetEditor() noexcept { return m_Editor; }
    KLabel& GetLabel() noexcept { return m_Label; }
    int GetHelpID() const noexcept { return m_HelpID; }

    static constexpr int Height = 35;

private:
    void textEditorTextChanged(juce::TextEditor&) override;

    KLabel m_Label;
    juce::TextEditor m_Editor;
    const int m_HelpID;
    HelpHandler m_HelpHandler;
    std::function<void(int)> m_Apply;
};

/** The file-transfer chunk delay in milliseconds (TarvikSettings::m_FileTransferChunkDelayMs). */
class PopupSettings_Dev_FileTransferChunkDelay : public PopupSettings_DevModeRow
{
public:
    PopupSettings_Dev_FileTransferChunkDelay();
};

/** The heap statistics collection cycle in seconds (TarvikSettings::m_HeapStatCollectionCycleTimeSec). */
class PopupSettings_Dev_HeapStatCollectCycle : public PopupSettings_DevModeRow
{
public:
    PopupSettings_Dev_HeapStatCollectCycle();
};

/** The "Developer Mode Advanced Settings" section (working modes 3 and 4): values that live for this run only,
    stacked in rows of alternating colours. Message thread. */
class PopupSettings_DevModeSettings : public juce::Component
{
public:
    PopupSettings_DevModeSettings();
    ~PopupSettings_DevModeSettings() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    int GetRowCount() const noexcept { return m_Rows.size(); }
    PopupSettings_DevModeRow* GetRow(int index) const noexcept { return m_Rows[index]; }

private:
    juce::OwnedArray<PopupSettings_DevModeRow> m_Rows;

    JUCE_DECLARE_NON_COPYABLE(PopupSettings_DevModeSettings)
};

#pragma once

#include "document/SystemFile.h"
#include "tool/pages/look/CF_OnOffButton.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/grid/KGrid.h"
#include "widgets/lists/Widget.h"

/** The "GLOBAL SETTINGS" panel: a grid of the system-wide settings, today the message-recording switch. A click
    stores the opposite of what the switch shows; the refresh after the document change shows it. Message
    thread. */
class PageSystemConfig_GeneralSettingsEditor_Main : public Widget, public EditionCallback
{
public:
    PageSystemConfig_GeneralSettingsEditor_Main();
    ~PageSystemConfig_GeneralSettingsEditor_Main() override;

    /** Keeps the document and shows its settings (off without one). */
    void Refresh(SystemFile::Ptr system);

    void OnResized(juce::Rectangle<int> contentArea) override;
    void OnChange(EditionCallbackSource* source) override;

    KGrid& GetGrid() noexcept { return m_Grid; }
    CF_OnOffButtonGridCell& GetMessageRecording() noexcept { return m_MessageRecording; }

private:
    SystemFile::Ptr m_SystemFile;
    CF_OnOffButtonGridCell m_MessageRecording;
    KGrid m_Grid;

    JUCE_DECLARE_NON_COPYABLE(PageSystemConfig_GeneralSettingsEditor_Main)
};

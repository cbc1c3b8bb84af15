#pragma once

#include "tool/pages/system/PageSystemConfig_GeneralSettingsEditor_Main.h"

/** The right side of the system configuration page for its Global Settings entry: the settings panel at the
    top, as tall as its grid needs. Message thread. */
class PageSystemConfig_GeneralSettingsEditor : public juce::Component
{
public:
    PageSystemConfig_GeneralSettingsEditor();
    ~PageSystemConfig_GeneralSettingsEditor() override;

    /** Keeps the document and shows its settings (the page enables the editor). */
    void OnSystemConfigDataChange(SystemFile::Ptr system);

    void resized() override;

    PageSystemConfig_GeneralSettingsEditor_Main& GetMain() noexcept { return m_Main; }

private:
    SystemFile::Ptr m_SystemFile;
    PageSystemConfig_GeneralSettingsEditor_Main m_Main;

    JUCE_DECLARE_NON_COPYABLE(PageSystemConfig_GeneralSettingsEditor)
};

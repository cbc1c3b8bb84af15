#pragma once

#include "tool/pages/system/PageSystemConfig_KWLANEditor_Main.h"
#include "tool/pages/system/PageSystemConfig_PanelList.h"

/** The wireless-app editor of the system configuration page: the user-management mode and, unless it is
    "None", the list of wireless users with the editor of the selected one. Message thread. */
class PageSystemConfig_KWLANEditor : public juce::Component
{
public:
    PageSystemConfig_KWLANEditor();
    ~PageSystemConfig_KWLANEditor() override;

    /** Shows the document's mode and users. */
    void OnSystemConfigDataChange(SystemFile::Ptr system);
    void resized() override;

    PageSystemConfig_KWLANEditor_Main& GetMain() noexcept { return m_Main; }
    PageSystemConfig_PanelList& GetUserList() noexcept { return m_Users; }

private:
    SystemFile::Ptr m_SystemFile;
    PageSystemConfig_KWLANEditor_Main m_Main;
    PageSystemConfig_PanelList m_Users;

    JUCE_DECLARE_NON_COPYABLE(PageSystemConfig_KWLANEditor)
};

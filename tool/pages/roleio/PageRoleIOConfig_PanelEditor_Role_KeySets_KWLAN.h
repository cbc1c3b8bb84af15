#pragma once

#include "document/SystemFile.h"
#include "model/config/KRole.h"
#include "tool/pages/roleio/DeviceKWLAN.h"
#include "tool/pages/roleio/PageRoleIOConfig_KeySetCells.h"

/** The KEY SETS page of a wireless-app role: the app's screen in the left half, on which the user picks a key
    of the main or the alternate page, and the grid that edits that key in the right half. Every edit is
    written into the key at once. Message thread. */
class PageRoleIOConfig_PanelEditor_Role_KeySets_KWLAN : public juce::Component,
                                                        public EditionCallback,
                                                        public DeviceKWLAN::Listener
{
public:
    PageRoleIOConfig_PanelEditor_Role_KeySets_KWLAN();
    ~PageRoleIOConfig_PanelEditor_Role_KeySets_KWLAN() override;

    void resized() override;
    void OnChange(EditionCallbackSource* source) override;
    void OnDeviceButton() override;

    /** Takes the role and the document (either may be null); the owner refreshes afterwards. */
    void SetRole(KRole::Ptr role, SystemFile* system);
    /** Rebuilds the destinations, the displays and the cells from the role and the picture's selection. */
    void _UpdateSettings();

    DeviceKWLAN& GetPicture() noexcept { return m_Picture; }
    PageRoleIOConfig_KeySetCells& GetCells() noexcept { return m_Cells; }
    KGrid& GetGrid() noexcept { return m_Cells.grid; }
    const KKeySet::Ptr& GetCurrentKeySet() const noexcept { return m_KeySet; }

private:
    KRole::Ptr m_Role;
    SystemFile* m_pSystemFile = nullptr;
    KKeySet::Ptr m_KeySet;
    DeviceKWLAN m_Picture;
    PageRoleIOConfig_KeySetCells m_Cells;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_Role_KeySets_KWLAN)
};

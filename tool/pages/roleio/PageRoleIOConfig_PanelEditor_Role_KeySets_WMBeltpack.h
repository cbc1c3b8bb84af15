#pragma once

#include "document/SystemFile.h"
#include "model/config/KRole.h"
#include "tool/pages/roleio/DeviceWallmount.h"
#include "tool/pages/roleio/PageRoleIOConfig_KeySetCells.h"

/** The KEY SETS page of a desktop/wallmount role: the device's front panel, on which the user picks a key of the
    main or the alternate view, above the grid that edits that key. Every edit is written into the key at once;
    the grid shows the stored values again at the next refresh. Message thread. */
class PageRoleIOConfig_PanelEditor_Role_KeySets_WMBeltpack : public juce::Component,
                                                             public EditionCallback,
                                                             public DeviceWallmount::Listener
{
public:
    PageRoleIOConfig_PanelEditor_Role_KeySets_WMBeltpack();
    ~PageRoleIOConfig_PanelEditor_Role_KeySets_WMBeltpack() override;

    void resized() override;
    void OnChange(EditionCallbackSource* source) override;
    void OnDeviceButton() override;

    /** Takes the role and the document (either may be null); the owner refreshes afterwards. */
    void SetRole(KRole::Ptr role, SystemFile* system);
    /** Rebuilds the destinations, the displays and the cells from the role and the picture's selection. */
    void _UpdateSettings();

    DeviceWallmount& GetPicture() noexcept { return m_Picture; }
    PageRoleIOConfig_KeySetCells& GetCells() noexcept { return m_Cells; }
    KGrid& GetGrid() noexcept { return m_Cells.grid; }
    const KKeySet::Ptr& GetCurrentKeySet() const noexcept { return m_KeySet; }

    static constexpr int PictureHeight = 280;

private:
    KRole::Ptr m_Role;
    SystemFile* m_pSystemFile = nullptr;
    KKeySet::Ptr m_KeySet;
    DeviceWallmount m_Picture;
    PageRoleIOConfig_KeySetCells m_Cells;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_Role_KeySets_WMBeltpack)
};

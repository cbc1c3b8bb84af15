#pragma once

#include "document/SystemFile.h"
#include "model/config/KRole.h"
#include "tool/pages/roleio/DeviceBeltpack.h"
#include "tool/pages/roleio/PageRoleIOConfig_KeySetCells.h"

/** The KEY SETS page of a beltpack role: the device's front panel, on which the user picks a key of the
    main or the alternate view, above the grid that edits that key. Every edit is written into the key at once;
    the grid shows the stored values again at the next refresh. Message thread. */
class PageRoleIOConfig_PanelEditor_Role_KeySets_Beltpack : public juce::Component,
                                                           public EditionCallback,
                                                           public DeviceBeltpack::Listener
{
public:
    PageRoleIOConfig_PanelEditor_Role_KeySets_Beltpack();
    ~PageRoleIOConfig_PanelEditor_Role_KeySets_Beltpack() override;

    void resized() override;
    void OnChange(EditionCallbackSource* source) override;
    void OnDeviceButton() override;

    /** Takes the role and the document (either may be null); the owner refreshes afterwards. */
    void SetRole(KRole::Ptr role, SystemFile* system);
    /** Rebuilds the destinations, the displays and the cells from the role and the picture's selection. */
    void _UpdateSettings();

    DeviceBeltpack& GetPicture() noexcept { return m_Picture; }
    PageRoleIOConfig_KeySetCells& GetCells() noexcept { return m_Cells; }
    KGrid& GetGrid() noexcept { return m_Cells.grid; }
    const KKeySet::Ptr& GetCurrentKeySet() const noexcept { return m_KeySet; }

    static constexpr int PictureHeight = 210;

private:
    KRole::Ptr m_Role;
    SystemFile* m_pSystemFile = nullptr;
    KKeySet::Ptr m_KeySet;
    DeviceBeltpack m_Picture;
    PageRoleIOConfig_KeySetCells m_Cells;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_Role_KeySets_Beltpack)
};

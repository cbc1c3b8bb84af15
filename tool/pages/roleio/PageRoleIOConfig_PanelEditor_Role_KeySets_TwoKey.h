#pragma once

#include "document/SystemFile.h"
#include "model/config/KRole.h"
#include "tool/pages/roleio/DeviceTwoKeyPicture.h"
#include "tool/pages/roleio/PageRoleIOConfig_KeySetCells.h"

#include <memory>

/** The KEY SETS page of a role of a device with two talk keys (beltpack, desktop/wallmount station): the
    device's front panel, on which the user picks a key of the main or the alternate view, above the grid that
    edits that key. Every edit is written into the key at once; the grid shows the stored values again at the
    next refresh. The kinds differ only in their picture and in the restrictions of the beltpack's keys. Message
    thread. */
class PageRoleIOConfig_PanelEditor_Role_KeySets_TwoKey : public juce::Component,
                                                         public EditionCallback,
                                                         public DeviceTwoKeyPicture::Listener
{
public:
    using MakePicture = std::unique_ptr<DeviceTwoKeyPicture> (*)(DeviceTwoKeyPicture::Listener&);

    ~PageRoleIOConfig_PanelEditor_Role_KeySets_TwoKey() override;

    void resized() override;
    void OnChange(EditionCallbackSource* source) override;
    void OnDeviceButton() override;

    /** Takes the role and the document (either may be null); the owner refreshes afterwards. */
    void SetRole(KRole::Ptr role, SystemFile* system);
    /** Rebuilds the destinations, the displays and the cells from the role and the picture's selection. */
    void _UpdateSettings();

    PageRoleIOConfig_KeySetCells& GetCells() noexcept { return m_Cells; }
    KGrid& GetGrid() noexcept { return m_Cells.grid; }
    const KKeySet::Ptr& GetCurrentKeySet() const noexcept { return m_KeySet; }

protected:
    PageRoleIOConfig_PanelEditor_Role_KeySets_TwoKey(MakePicture makePicture, bool beltpack, int pictureHeight);

    DeviceTwoKeyPicture& GetTwoKeyPicture() noexcept { return *m_Picture; }

private:
    const bool m_bBeltpack;
    const int m_PictureHeight;
    KRole::Ptr m_Role;
    SystemFile* m_pSystemFile = nullptr;
    KKeySet::Ptr m_KeySet;
    std::unique_ptr<DeviceTwoKeyPicture> m_Picture;
    PageRoleIOConfig_KeySetCells m_Cells;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_Role_KeySets_TwoKey)
};

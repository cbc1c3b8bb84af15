#pragma once

#include "document/SystemFile.h"
#include "model/config/KIOSettingsBack.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/grid/KGrid.h"

/** The common base of the back I/O editor's pages: a grid over one back I/O setting whose cells write each
    edit straight into the setting's records, only when the value differs. On its own it is a page without
    cells. Message thread. */
class PageRoleIOConfig_PanelEditor_IOSettingsBack_Page : public KGrid, public EditionCallback
{
public:
    PageRoleIOConfig_PanelEditor_IOSettingsBack_Page();
    ~PageRoleIOConfig_PanelEditor_IOSettingsBack_Page() override;

    /** Loads the cells from the item; the frame calls it only for pages the item allows. */
    virtual void Set(SystemFile* system, KIOSettingsBack::Ptr item);
    void OnChange(EditionCallbackSource* source) override;

    const KIOSettingsBack::Ptr& GetItem() const noexcept { return m_Item; }

protected:
    SystemFile* m_pSystemFile = nullptr;
    KIOSettingsBack::Ptr m_Item;

private:
    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_IOSettingsBack_Page)
};

#pragma once

#include "document/SystemFile.h"
#include "model/config/KRole.h"
#include "tool/pages/look/CF_OnOffButton.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/grid/FlatListGridCell.h"
#include "widgets/grid/KDropdownListGridCell.h"
#include "widgets/grid/KGrid.h"
#include "widgets/grid/KPinEditorGridCell.h"
#include "widgets/grid/KSliderGridCell.h"
#include "widgets/grid/RadioButtonsGridCell.h"

#include <array>

/** The SETTINGS page of the role editor: every setting of one role that is not a key (front-panel lock, what
    the device's user may change in its menu, display, program input, IFB dim, priority, mic kill, the users
    allowed on a wireless-app role), with the cells each device kind shows. Every edit is written into the role
    at once and marks the document modified; the grid shows the stored values again only at the next Update,
    which the page runs after every document change. Message thread. */
class PageRoleIOConfig_PanelEditor_Role_Settings : public KGrid, public EditionCallback
{
public:
    /** The menu-access switches, in the order they are built and laid out. */
    enum MenuSwitch
    {
        MS_ChangeRole = 0,
        MS_Headset,
        MS_ProgramInput,
        MS_Display,
        MS_FrontIO, ///< caption and help id follow the device kind
        MS_BackIO,
        MS_OperationMode,
        MS_ConnectPatches,
        MS_Count
    };

    PageRoleIOConfig_PanelEditor_Role_Settings();
    ~PageRoleIOConfig_PanelEditor_Role_Settings() override;

    /** Takes the role and the document (either may be null); with both, loads the cells from the role and lays
        them out for its device kind, else clears the grid to one empty column. */
    void Update(KRole::Ptr role, SystemFile* system);

    int GetExpectedHeight(int width) override;
    void OnChange(EditionCallbackSource* source) override;

    /** The menu-access bit a switch edits. */
    static int GetMenuAccessBit(int menuSwitch) noexcept;

    const KRole::Ptr& GetRole() const noexcept { return m_Role; }
    KDropdownListGridCell& GetLockModeCell() noexcept { return m_LockMode; }
    KPinEditorGridCell& GetLockCodeCell() noexcept { return m_LockCode; }
    CF_OnOffButtonGridCell& GetMenuSwitch(int menuSwitch) noexcept { return *m_MenuSwitches[(size_t) menuSwitch]; }
    RadioButtonsGridCell& GetDisplayBrightnessCell() noexcept { return m_DisplayBrightness; }
    CF_OnOffButtonGridCell& GetDarkScreenSaverCell() noexcept { return m_DarkScreenSaver; }
    KDropdownListGridCell& GetProgramInputCell() noexcept { return m_ProgramInput; }
    KSliderGridCell& GetIFBDimCell() noexcept { return m_IFBDim; }
    RadioButtonsGridCell& GetRolePriorityCell() noexcept { return m_RolePriority; }
    CF_OnOffButtonGridCell& GetDisableMicKillCell() noexcept { return m_DisableMicKill; }
    FlatListGridCell& GetAllowedUsersCell() noexcept { return m_AllowedUsers; }

    static constexpr int IFBDimMinimum = -63;
    static constexpr int IFBDimMaximum = 0;
    static constexpr int IFBDimDoubleClick = -12;

private:
    void _Load();
    void _Layout();
    void _OnLockModeChange();
    /** The key changes a handsfree-talk or talk-through lock makes; true when a key field changed. */
    bool _AdjustKeysForLockMode(int lockMode);
    void _MarkModified();

    KRole::Ptr m_Role;
    SystemFile* m_pSystemFile = nullptr;
    KDropdownListGridCell m_LockMode;
    KDropdownListItemCollection::Ptr m_LockModeItems;
    KPinEditorGridCell m_LockCode;
    std::array<std::unique_ptr<CF_OnOffButtonGridCell>, MS_Count> m_MenuSwitches;
    RadioButtonsGridCell m_DisplayBrightness;
    CF_OnOffButtonGridCell m_DarkScreenSaver;
    KDropdownListGridCell m_ProgramInput;
    KSliderGridCell m_IFBDim;
    RadioButtonsGridCell m_RolePriority;
    CF_OnOffButtonGridCell m_DisableMicKill;
    FlatListGridCell m_AllowedUsers;
    /** The code the digit fields were given at the last load: a stored code outside 0000 to 9999 shows
        clamped and is written again only when the user enters other digits. */
    int m_ShownLockCode = 0;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_Role_Settings)
};

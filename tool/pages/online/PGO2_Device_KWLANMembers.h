#pragma once

#include "network/NetworkModelDevice.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/editors/KDropdownList.h"
#include "widgets/lists/VariableHeightItemBase.h"
#include "widgets/look/KIcon.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PGO2_Device;

/** The wireless members panel at the bottom of a wireless speaker station's tile: one row per member slot with
    the connected user and client, and two lists that give the member a wireless-app role and a front I/O
    setting live on the device; a right-click on a connected member offers to disconnect it. Like the tile, it
    changes the device, never the document. Message thread only. */
class PGO2_Device_KWLANMembers : public VariableHeightItemBase, public EditionCallback
{
public:
    explicit PGO2_Device_KWLANMembers(PGO2_Device& tile);
    ~PGO2_Device_KWLANMembers() override;

    /** Takes the tile's device and (re)builds the rows its type needs, then refreshes them. */
    void SetDevice(NetworkModelDevice::Ptr device);
    const NetworkModelDevice::Ptr& GetDevice() const noexcept { return m_Device; }

    void UpdateCurrentSelection();
    void _UpdateDropdownListEnablement();

    int GetExpectedHeight(int width) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void OnChange(EditionCallbackSource* source) override;

    /** Carries out the menu's choice; nothing once the panel is gone. */
    static void PGO2_Device_KWLANMembersPopupMenuFinishedCallback(int result, PGO2_Device_KWLANMembers* panel);

    /** The member slot of a row for a device type. */
    static int SlotOfRow(int row, int deviceType) noexcept { return deviceType == 79 ? row + 4 : row; }

    int GetNumRows() const noexcept { return m_NameLabels.size(); }
    juce::Label* GetNameLabel(int row) const { return m_NameLabels[row]; }
    KDropdownList* GetRoleList(int row) const { return m_RoleLists[row]; }
    KDropdownList* GetIOList(int row) const { return m_IOLists[row]; }
    /** The slot and user the open menu acts on. */
    int GetMenuSlot() const noexcept { return m_MenuSlot; }
    juce::PopupMenu& GetContextMenu() noexcept { return m_ContextMenu; }
    /** Opens the member menu for a row as a right-click on its name does. */
    void OpenMenuForRow(int row);

    static constexpr int RowHeight = 35;
    static constexpr int HeaderHeight = 32;
    static constexpr int DisconnectId = 1;
    static const char* const TitleText;
    static const char* const RoleText;
    static const char* const IOSettingText;
    static const char* const DisconnectText;
    static const char* const IndexProperty;

private:
    /** Accessible and present (or heard again). */
    bool _IsReachable();
    bool _IsEditable();
    void _FillLists(int row, const juce::String& user);

    PGO2_Device& m_Tile;
    NetworkModelDevice::Ptr m_Device;
    KIcon m_HeaderIcon;
    juce::Label m_Title, m_RoleTitle, m_IOTitle;
    juce::OwnedArray<juce::Label> m_NameLabels;
    juce::OwnedArray<KDropdownList> m_RoleLists;
    juce::OwnedArray<KDropdownList> m_IOLists;
    int m_MenuSlot = -1;
    juce::String m_MenuUser;
    juce::PopupMenu m_ContextMenu;

    JUCE_DECLARE_NON_COPYABLE(PGO2_Device_KWLANMembers)
};

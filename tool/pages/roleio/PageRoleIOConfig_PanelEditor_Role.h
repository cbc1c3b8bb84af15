#pragma once

#include "model/config/KRole.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Base.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Role_KeySets_Beltpack.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Role_KeySets_KWLAN.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Role_KeySets_SpeakerStation.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Role_KeySets_WMBeltpack.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Role_Settings.h"
#include "widgets/buttons/ButtonBar.h"

#include <array>

/** The role editor of the item list's editor frame: a page bar SETTINGS / KEY SETS over the role settings grid
    and the key-set editor of the role's device kind. It decides which page shows, hands the role and the
    document on and reports its height to the list; the chosen page stays chosen when another role is shown.
    Message thread. */
class PageRoleIOConfig_PanelEditor_Role : public PageRoleIOConfig_PanelEditor_Base, public juce::ChangeListener
{
public:
    enum PageId
    {
        PI_Settings = 1,
        PI_KeySets = 2
    };

    PageRoleIOConfig_PanelEditor_Role();
    ~PageRoleIOConfig_PanelEditor_Role() override;

    /** Takes a role; any other item, or none, empties the editor. */
    void Set(KDataListBaseItem::Ptr item) override;
    int GetExpectedHeight(int width) override;
    /** A role never keeps the user in its editor. */
    bool CanBeDeactivated(juce::String& reason) override;
    void UpdateFromDocument() override;
    void SetEditablePartsEnabled(bool enabled) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void resized() override;

    /** Reloads the grid and the key-set editor of the role's kind from the role and the document. */
    void _UpdatePages(bool roleChanged);
    /** Shows that page for the current role. */
    void SetSelectedPageID(int id);

    /** Puts a key-set editor into the slot of its device kind (hidden until KEY SETS shows it for a role of that
        kind); its key grid, when it has one, counts towards the expected height. The editor is not owned. */
    void SetKeySetEditor(int deviceType, juce::Component* editor, KGrid* keyGrid);
    /** Gives the key-set editor of the role's kind the role and the document and refreshes it. */
    void _UpdateKeySetEditor(bool roleChanged);
    /** The key-set editor of a device kind, or null (also while its slot is empty). */
    juce::Component* GetKeySetEditor(int deviceType) const;

    const KRole::Ptr& GetRole() const noexcept { return m_Role; }
    ButtonBar& GetPageBar() noexcept { return m_PageBar; }
    PageRoleIOConfig_PanelEditor_Role_Settings& GetSettings() noexcept { return m_Settings; }
    PageRoleIOConfig_PanelEditor_Role_KeySets_Beltpack& GetBeltpackKeySets() noexcept { return m_BeltpackKeySets; }
    PageRoleIOConfig_PanelEditor_Role_KeySets_WMBeltpack& GetWallmountKeySets() noexcept { return m_WallmountKeySets; }
    PageRoleIOConfig_PanelEditor_Role_KeySets_SpeakerStation& GetSpeakerStationKeySets() noexcept
    {
        return m_SpeakerStationKeySets;
    }
    PageRoleIOConfig_PanelEditor_Role_KeySets_KWLAN& GetKWLANKeySets() noexcept { return m_KWLANKeySets; }

private:
    struct KeySetSlot
    {
        int deviceType;
        int pictureHeight; ///< the room of the device picture above (or beside) the key grid
        bool gridCounts;   ///< false: the picture's room covers the grid too
        juce::Component* editor = nullptr;
        KGrid* keyGrid = nullptr;
    };

    KeySetSlot* _FindSlot(int deviceType);
    const KeySetSlot* _FindSlot(int deviceType) const;

    KRole::Ptr m_Role;
    ButtonBar m_PageBar;
    PageRoleIOConfig_PanelEditor_Role_Settings m_Settings;
    std::array<KeySetSlot, 4> m_KeySetSlots;
    // Destroyed before the slots that point at them: wireless, speaker station, desktop, beltpack.
    PageRoleIOConfig_PanelEditor_Role_KeySets_Beltpack m_BeltpackKeySets;
    PageRoleIOConfig_PanelEditor_Role_KeySets_WMBeltpack m_WallmountKeySets;
    PageRoleIOConfig_PanelEditor_Role_KeySets_SpeakerStation m_SpeakerStationKeySets;
    PageRoleIOConfig_PanelEditor_Role_KeySets_KWLAN m_KWLANKeySets;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_Role)
};

#pragma once

#include "model/config/KIOSettingsBack.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Base.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogIns.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack_GPOuts.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack_Interfaces.h"
#include "widgets/buttons/ButtonBar.h"

#include <array>

/** The back I/O editor of the item list's editor frame: a page bar ANALOG INS, ANALOG OUTS, GP INS, GP OUTS,
    INTERFACES over the page chosen in it. A page's button shows only while the setting's device kind and the
    system's speaker-station options allow the page; a selection on a page that goes away moves on to the next
    allowed one, and with none left no page shows. Message thread. */
class PageRoleIOConfig_PanelEditor_IOSettingsBack : public PageRoleIOConfig_PanelEditor_Base,
                                                    public juce::ChangeListener
{
public:
    enum PageId
    {
        PI_AnalogIns = 1,
        PI_AnalogOuts = 2,
        PI_GPIns = 3,
        PI_GPOuts = 4,
        PI_Interfaces = 5,
        PI_Count = 5
    };

    PageRoleIOConfig_PanelEditor_IOSettingsBack();
    ~PageRoleIOConfig_PanelEditor_IOSettingsBack() override;

    /** Takes a back I/O setting; any other item, or none, leaves the frame without item. */
    void Set(KDataListBaseItem::Ptr item) override;
    int GetExpectedHeight(int width) override;
    bool CanBeDeactivated(juce::String& reason) override;
    void UpdateFromDocument() override;
    void SetEditablePartsEnabled(bool enabled) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void resized() override;

    /** Shows the buttons of the pages the item allows, loads those pages and moves a selection off a page that
        is no longer allowed. */
    void _UpdatePages();

    /** Whether a back setting of that device kind may show the page in that system. */
    static bool IsPageAllowed(const SystemFile& system, int deviceKind, int pageId);

    const KIOSettingsBack::Ptr& GetSetting() const noexcept { return m_Setting; }
    ButtonBar& GetPageBar() noexcept { return m_PageBar; }
    /** The page of an id (1 to 5), or null. */
    PageRoleIOConfig_PanelEditor_IOSettingsBack_Page* GetPage(int pageId) const;
    PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogIns& GetAnalogIns() noexcept { return m_AnalogIns; }
    PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts& GetAnalogOuts() noexcept { return m_AnalogOuts; }
    PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns& GetGPIns() noexcept { return m_GPIns; }
    PageRoleIOConfig_PanelEditor_IOSettingsBack_GPOuts& GetGPOuts() noexcept { return m_GPOuts; }
    PageRoleIOConfig_PanelEditor_IOSettingsBack_Interfaces& GetInterfaces() noexcept { return m_Interfaces; }
    /** The id of the page shown, 0 for none. */
    int GetShownPageID() const;

private:
    /** Shows the page of the bar's selection (none for a selection outside the pages) and hides the others. */
    void _ShowSelectedPage();

    KIOSettingsBack::Ptr m_Setting;
    ButtonBar m_PageBar;
    PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogIns m_AnalogIns;
    PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts m_AnalogOuts;
    PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns m_GPIns;
    PageRoleIOConfig_PanelEditor_IOSettingsBack_GPOuts m_GPOuts;
    PageRoleIOConfig_PanelEditor_IOSettingsBack_Interfaces m_Interfaces;
    std::array<PageRoleIOConfig_PanelEditor_IOSettingsBack_Page*, PI_Count> m_Pages;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_IOSettingsBack)
};

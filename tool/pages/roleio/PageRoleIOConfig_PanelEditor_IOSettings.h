#pragma once

#include "model/config/KIOSettingsFront.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Base.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettings_Audio_1Mic.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettings_Audio_2Mics.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettings_Audio_KWLAN.h"
#include "widgets/buttons/ButtonBar.h"

/** The front I/O editor of the item list's editor frame: the page bar (AUDIO) over the microphone page of the
    setting's device kind. Edits go straight into the setting. Message thread. */
class PageRoleIOConfig_PanelEditor_IOSettings : public PageRoleIOConfig_PanelEditor_Base, public juce::ChangeListener
{
public:
    static constexpr int PageAudio = 1;

    PageRoleIOConfig_PanelEditor_IOSettings();
    ~PageRoleIOConfig_PanelEditor_IOSettings() override;

    /** Takes a front I/O setting; any other item, or none, leaves the editor without item. */
    void Set(KDataListBaseItem::Ptr item) override;
    int GetExpectedHeight(int width) override;
    bool CanBeDeactivated(juce::String& reason) override;
    void UpdateFromDocument() override;
    void SetEditablePartsEnabled(bool enabled) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void resized() override;

    /** Selects the page in the bar and shows the page of the item's kind for it. */
    void SetSelectedPageID(int id);
    /** Loads the page of the item's kind from the item. */
    void _UpdatePages();

    const KIOSettingsFront::Ptr& GetSetting() const noexcept { return m_Setting; }
    ButtonBar& GetPageBar() noexcept { return m_PageBar; }
    PageRoleIOConfig_PanelEditor_IOSettings_Audio_1Mic& GetAudio1Mic() noexcept { return m_Audio1Mic; }
    PageRoleIOConfig_PanelEditor_IOSettings_Audio_2Mics& GetAudio2Mics() noexcept { return m_Audio2Mics; }
    PageRoleIOConfig_PanelEditor_IOSettings_Audio_KWLAN& GetAudioKWLAN() noexcept { return m_AudioKWLAN; }

private:
    /** The page of a device kind, or null for a kind without one. */
    PageRoleIOConfig_PanelEditor_IOSettingsFront_Page* _GetPageForKind(int deviceKind);

    KIOSettingsFront::Ptr m_Setting;
    ButtonBar m_PageBar;
    PageRoleIOConfig_PanelEditor_IOSettings_Audio_1Mic m_Audio1Mic;
    PageRoleIOConfig_PanelEditor_IOSettings_Audio_2Mics m_Audio2Mics;
    PageRoleIOConfig_PanelEditor_IOSettings_Audio_KWLAN m_AudioKWLAN;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_IOSettings)
};

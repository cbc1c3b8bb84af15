#pragma once

#include "document/SystemFile.h"
#include "model/config/KIOSettingsBack.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/editors/KDropdownList.h"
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

    /** The ranges of the pages' sliders: gains, levels and VOX thresholds in dB, VOX releases in milliseconds. */
    static constexpr int GainMinimum = 0, GainMaximum = 60;
    static constexpr int VOXThresholdMinimum = -63, VOXThresholdMaximum = -12;
    static constexpr int VOXReleaseMinimum = 500, VOXReleaseMaximum = 5000, VOXReleaseStep = 100;
    static constexpr int LevelMinimum = -63, LevelMaximum = 0;
    /** A slider's midpoint outside its range: a linear slider. */
    static constexpr int NoMidpoint = 1;

protected:
    /** The caption of a numbered input or output: the text with "%N%" replaced by the number, translated. */
    static juce::String Caption(const juce::String& text, int number);
    /** A dropdown entry that shows a text. */
    static KDropdownListItem::Ptr MakeText(int id, const juce::String& text);

    SystemFile* m_pSystemFile = nullptr;
    KIOSettingsBack::Ptr m_Item;

private:
    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_IOSettingsBack_Page)
};

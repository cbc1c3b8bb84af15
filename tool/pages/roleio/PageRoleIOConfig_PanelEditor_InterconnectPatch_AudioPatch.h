#pragma once

#include "document/SystemFile.h"
#include "model/config/KInterconnectPatch.h"
#include "tool/pages/look/CF_OnOffButton.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_InterconnectPatch_Line.h"
#include "widgets/buttons/KTitleBar.h"
#include "widgets/grid/KGrid.h"
#include "widgets/grid/KSliderGridCell.h"

/** The audio part of a connect patch: the lines from the external intercom into the system and those out of
    it, each grid with the selected line's detail cells in its right column. The detail cells are made once and
    moved in and out of the grids. A partyline always joins the inbound and the outbound line of one number.
    Every choice and level is written at once into the patch; the page's reload then shows it. Message thread. */
class PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch
    : public KGridCell,
      public EditionCallback,
      private PageRoleIOConfig_PanelEditor_InterconnectPatch_Line::Owner
{
public:
    using Line = PageRoleIOConfig_PanelEditor_InterconnectPatch_Line;

    /** A line from the external intercom into the system. */
    class VantorToKLine : public Line
    {
    public:
        VantorToKLine(Owner& owner, int number) : Line(owner, number, true, 5420, false) {}
    };

    /** A line from the system out to the external intercom. */
    class KToVantorLine : public Line
    {
    public:
        KToVantorLine(Owner& owner, int number) : Line(owner, number, false, 5421, false) {}
    };

    /** Drop-down item ids of the lists. */
    enum ItemIds
    {
        PartylineBase = 10000,
        ProgramInputBase = 20000,
        AnalogBase = KInterconnectPatch::analogIdOffset
    };

    PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch();
    ~PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch() override;

    /** Loads a patch; without a patch or a document only the titles change. Never writes. */
    void Set(SystemFile* system, KInterconnectPatch::Ptr patch);

    int GetExpectedHeight(int width) override;
    void SetSelected(bool) override {}
    void resized() override;
    void paintOverChildren(juce::Graphics& g) override;
    /** A detail cell changed: writes it into the channel of the selected line number. */
    void OnChange(EditionCallbackSource* source) override;

    /** Marks the inbound line, shows its detail cells; the outbound list follows a partyline link. */
    void _SelectVantorToKLine(int number, bool follow, bool store);
    void _SelectKToVantorLine(int number, bool follow, bool store);
    /** Writes what the line of that number carries (a null item: nothing). */
    void _SelectVantorToKChannel(int number, KDropdownListItem::Ptr item);
    void _SelectKToVantorChannel(int number, KDropdownListItem::Ptr item);

    /** Disables what the lines of the patch already use, as a list shows when it opens. */
    void RefreshEnablement(Line& line);

    KGrid& GetInboundGrid() noexcept { return m_InboundGrid; }
    KGrid& GetOutboundGrid() noexcept { return m_OutboundGrid; }
    KTitleBar& GetInboundTitle() noexcept { return m_InboundTitle; }
    KTitleBar& GetOutboundTitle() noexcept { return m_OutboundTitle; }
    const juce::OwnedArray<VantorToKLine>& GetInboundLines() const noexcept { return m_InboundLines; }
    const juce::OwnedArray<KToVantorLine>& GetOutboundLines() const noexcept { return m_OutboundLines; }
    /** The inbound line's detail cells, then the outbound line's. */
    juce::Array<KGridCell*> GetDetailCells();
    int GetSelectedLine() const noexcept { return m_SelectedLine; }

    KSliderGridCell m_InboundVolume;
    CF_OnOffButtonGridCell m_QuietEnvironment;
    CF_OnOffButtonGridCell m_BandpassFilter;
    KSliderGridCell m_VOXThreshold;
    KSliderGridCell m_VOXRelease;
    KSliderGridCell m_OutboundVolume;
    KSliderGridCell m_BuzzerFader;

private:
    void OnLineClicked(Line& line) override;
    void OnLineChosen(Line& line) override;
    void OnLineOpening(Line& line) override;

    KDropdownListItemCollection::Ptr _MakeInboundCollection() const;
    KDropdownListItemCollection::Ptr _MakeOutboundCollection() const;
    void _ShowInboundChoice(VantorToKLine& line) const;
    void _ShowOutboundChoice(KToVantorLine& line) const;
    void _SelectLine(bool inbound, int number, bool follow, bool store);
    void _MarkSelected(bool inbound, int number);
    void _ShowInboundDetails(int number);
    void _ShowOutboundDetails(int number);
    void _MarkModified();

    KInterconnectPatch::Ptr m_Patch;
    SystemFile* m_pSystemFile = nullptr;
    int m_SelectedLine = -1;
    KTitleBar m_InboundTitle { 0 };
    KGrid m_InboundGrid;
    KTitleBar m_OutboundTitle { 0 };
    KGrid m_OutboundGrid;
    juce::OwnedArray<VantorToKLine> m_InboundLines;
    juce::OwnedArray<KToVantorLine> m_OutboundLines;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch)
};

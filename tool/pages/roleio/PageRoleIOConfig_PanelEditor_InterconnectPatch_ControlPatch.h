#pragma once

#include "document/SystemFile.h"
#include "model/config/KInterconnectPatch.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_InterconnectPatch_Line.h"
#include "widgets/buttons/KTitleBar.h"
#include "widgets/grid/KGrid.h"

/** The control part of a connect patch: what each control line from the external intercom does in the system
    (its GP outputs) and what raises each line towards it (its GP inputs). Offered only while the audio part
    links a partyline; otherwise disabled under an explanation. Every choice is written at once into the patch;
    the page's reload then shows it. Message thread. */
class PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch
    : public KGridCell,
      private PageRoleIOConfig_PanelEditor_InterconnectPatch_Line::Owner
{
public:
    using Line = PageRoleIOConfig_PanelEditor_InterconnectPatch_Line;

    /** A control line from the external intercom into the system (a GP output of the patch). */
    class ExtToKLine : public Line
    {
    public:
        ExtToKLine(Owner& owner, int number);
    };

    /** A control line from the system out to the external intercom (a GP input of the patch). */
    class KToExtLine : public Line
    {
    public:
        KToExtLine(Owner& owner, int number);
    };

    /** The explanation over the part while the control lines are not available. */
    class Info : public juce::Component
    {
    public:
        void paint(juce::Graphics& g) override;
    };

    /** Drop-down item ids: the fixed functions carry their own function number below these. */
    enum ItemIds
    {
        ControlBase = 10000,
        CallBase = 20000,
        TalkBase = 30000,
        PublicAddressBase = 40000,
        TTMGroupBase = 50000
    };

    PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch();
    ~PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch() override;

    /** Loads a patch; never writes (the edit that removes the last partyline link clears the lines). */
    void Set(SystemFile* system, KInterconnectPatch::Ptr patch);
    /** Rebuilds the lines and their lists from the patch. */
    void _UpdateEditorContent();

    int GetExpectedHeight(int width) override;
    void SetSelected(bool) override {}
    void resized() override;
    void paintOverChildren(juce::Graphics& g) override;

    /** Writes what a line of that number carries (a null item: nothing). */
    void ChooseExtToK(int number, KDropdownListItem::Ptr item);
    void ChooseKToExt(int number, KDropdownListItem::Ptr item);

    KGrid& GetExtToKGrid() noexcept { return m_ExtToKGrid; }
    KGrid& GetKToExtGrid() noexcept { return m_KToExtGrid; }
    KTitleBar& GetExtToKTitle() noexcept { return m_ExtToKTitle; }
    KTitleBar& GetKToExtTitle() noexcept { return m_KToExtTitle; }
    const juce::OwnedArray<ExtToKLine>& GetExtToKLines() const noexcept { return m_ExtToKLines; }
    const juce::OwnedArray<KToExtLine>& GetKToExtLines() const noexcept { return m_KToExtLines; }
    Info& GetInfo() noexcept { return m_Info; }

    static const char* const InfoText;

private:
    void OnLineClicked(Line& line) override;
    void OnLineChosen(Line& line) override;
    void _MarkModified();

    KInterconnectPatch::Ptr m_Patch;
    SystemFile* m_pSystemFile = nullptr;
    KTitleBar m_ExtToKTitle { 0 };
    KGrid m_ExtToKGrid;
    KTitleBar m_KToExtTitle { 0 };
    KGrid m_KToExtGrid;
    juce::OwnedArray<ExtToKLine> m_ExtToKLines;
    juce::OwnedArray<KToExtLine> m_KToExtLines;
    Info m_Info;
    int m_SelectedExtToKLine = -1;
    int m_SelectedKToExtLine = -1;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch)
};

#pragma once

#include "foundation/MessageHandler.h"
#include "model/config/KInterconnectPatch.h"
#include "tool/pages/look/CF_OnOffButton.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Base.h"
#include "widgets/buttons/KTitleBar.h"
#include "widgets/grid/KGrid.h"
#include "widgets/grid/KIntEditorGridCell.h"
#include "widgets/grid/KSliderGridCell.h"
#include "widgets/grid/RadioButtonsGridCell.h"

/** The audio part of a connect patch: the inbound and the outbound line grids, each with room for the
    selected line's detail cells, which are made once and moved in and out of the grids. No line is selected
    at first. Message thread. */
class PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch : public KGridCell, public EditionCallback
{
public:
    PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch();
    ~PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch() override;

    /** Loads a patch (none allowed). */
    void Set(SystemFile* system, KInterconnectPatch::Ptr patch);

    int GetExpectedHeight(int width) override;
    void SetSelected(bool) override {}
    void resized() override;
    void OnChange(EditionCallbackSource*) override {}

    KGrid& GetInboundGrid() noexcept { return m_InboundGrid; }
    KGrid& GetOutboundGrid() noexcept { return m_OutboundGrid; }
    /** The inbound line's detail cells, then the outbound line's. */
    juce::Array<KGridCell*> GetDetailCells();
    int GetSelectedLine() const noexcept { return m_SelectedLine; }

private:
    KInterconnectPatch::Ptr m_Patch;
    SystemFile* m_pSystemFile = nullptr;
    int m_SelectedLine = -1;
    KTitleBar m_InboundTitle { 0 };
    KGrid m_InboundGrid;
    KTitleBar m_OutboundTitle { 0 };
    KGrid m_OutboundGrid;
    KSliderGridCell m_InboundVolume;
    CF_OnOffButtonGridCell m_QuietEnvironment;
    CF_OnOffButtonGridCell m_BandpassFilter;
    KSliderGridCell m_VOXThreshold;
    KSliderGridCell m_VOXRelease;
    KSliderGridCell m_OutboundVolume;
    KSliderGridCell m_BuzzerFader;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch)
};

/** The control part of a connect patch: the GPI and the GPO line grids and the information shown while
    control lines are not available. Message thread. */
class PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch : public KGridCell
{
public:
    PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch();
    ~PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch() override;

    void Set(SystemFile* system, KInterconnectPatch::Ptr patch);

    int GetExpectedHeight(int width) override;
    void SetSelected(bool) override {}
    void resized() override;

    /** The overlay shown while the control lines are not available. */
    class Info : public juce::Component
    {
    };

    KGrid& GetGPIGrid() noexcept { return m_GPIGrid; }
    KGrid& GetGPOGrid() noexcept { return m_GPOGrid; }
    Info& GetInfo() noexcept { return m_Info; }

private:
    KInterconnectPatch::Ptr m_Patch;
    SystemFile* m_pSystemFile = nullptr;
    KTitleBar m_GPITitle { 0 };
    KGrid m_GPIGrid;
    KTitleBar m_GPOTitle { 0 };
    KGrid m_GPOGrid;
    Info m_Info;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch)
};

/** The connect-patch editor of the item list's editor frame: a viewport over its content (type, Oltrix patch
    id, the audio and the control patch under their title bars). Message thread. */
class PageRoleIOConfig_PanelEditor_InterconnectPatch : public PageRoleIOConfig_PanelEditor_Base, public EditionCallback
{
public:
    PageRoleIOConfig_PanelEditor_InterconnectPatch();
    ~PageRoleIOConfig_PanelEditor_InterconnectPatch() override;

    /** Keeps the item when it is a connect patch (else none) and loads the content with it. */
    void Set(KDataListBaseItem::Ptr item) override;
    int GetExpectedHeight(int width) override;
    /** Loads the kept patch into the content again. */
    void UpdateFromDocument() override;
    void SetEditablePartsEnabled(bool enabled) override;
    void OnChange(EditionCallbackSource*) override {}
    void resized() override;

    class Content : public juce::Component, public KTitleBar::Listener, public MessageHandler
    {
    public:
        explicit Content(PageRoleIOConfig_PanelEditor_InterconnectPatch& editor);
        ~Content() override;

        /** Loads the patch (none allowed) into the content. */
        void Set(SystemFile* system, KInterconnectPatch::Ptr patch);
        int GetExpectedHeight(int width);
        void resized() override;
        void OnMessage(MessageBaseClass* message) override;

        RadioButtonsGridCell m_Type;
        KIntEditorGridCell m_PatchId;
        KTitleBar m_AudioTitle { 5410 };
        PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch m_Audio;
        KTitleBar m_ControlTitle { 5411 };
        PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch m_Control;

    private:
        PageRoleIOConfig_PanelEditor_InterconnectPatch& m_Editor;
        KInterconnectPatch::Ptr m_Patch;
        SystemFile* m_pSystemFile = nullptr;
    };

    Content& GetContent() noexcept { return m_Content; }
    const KInterconnectPatch::Ptr& GetPatch() const noexcept { return m_Patch; }

private:
    KInterconnectPatch::Ptr m_Patch;
    juce::Viewport m_Viewport;
    Content m_Content { *this };

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_InterconnectPatch)
};

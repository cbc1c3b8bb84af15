#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_InterconnectPatch.h"

#include "foundation/MainMenuMessage_WorkingModeChanged.h"
#include "foundation/MessageBaseClass.h"
#include "widgets/look/ColourPalette.h"

namespace
{
// The look-and-feel's standard row height at the normal scale.
constexpr int kRowHeight = 42;
constexpr int kTitleHeight = 24;
constexpr int kTypeLineWidth = 2;

/** Both patch editors: a title bar over each of their two grids, each grid as tall as it asks. */
void LayOutTitledGrids(int width, KTitleBar& firstTitle, KGrid& first, KTitleBar& secondTitle, KGrid& second)
{
    int y = 0;
    firstTitle.setBounds(0, y, width, kRowHeight);
    y += kRowHeight;
    const int firstHeight = first.GetExpectedHeight(width);
    first.setBounds(0, y, width, firstHeight);
    y += firstHeight;
    secondTitle.setBounds(0, y, width, kRowHeight);
    y += kRowHeight;
    second.setBounds(0, y, width, second.GetExpectedHeight(width));
}
} // namespace

//==============================================================================
PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch()
    : m_InboundVolume(this, juce::translate("Volume"), "dB", -24, -6, 12, 0, 5427),
      m_QuietEnvironment(this, juce::translate("Quiet Environment Mode"), 5422),
      m_BandpassFilter(this, juce::translate("Bandpass Filter"), 5423),
      m_VOXThreshold(this, juce::translate("VOX T/Hold"), "dB", -63, 0, -12, -63, 5424),
      m_VOXRelease(this, juce::translate("VOX Release"), "sec", 500, 0, 5000, 500, 5425),
      m_OutboundVolume(this, juce::translate("Volume"), "dB", -24, -6, 12, 0, 5428),
      m_BuzzerFader(this, juce::translate("Buzzer Fader"), "dB", -63, -12, 0, -63, 5426)
{
    // The lowest threshold and the lowest buzzer level switch the function off.
    m_VOXThreshold.slider.valueSlider.valueTexts.set(-63, "OFF");
    m_BuzzerFader.slider.valueSlider.valueTexts.set(-63, "OFF");

    for (auto* title : { &m_InboundTitle, &m_OutboundTitle })
        addAndMakeVisible(*title);
    for (auto* grid : { &m_InboundGrid, &m_OutboundGrid })
    {
        grid->ClearLayout(2);
        addAndMakeVisible(*grid);
    }
}

PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::~PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch()
{
    m_InboundGrid.ClearLayout(1);
    m_OutboundGrid.ClearLayout(1);
}

juce::Array<KGridCell*> PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::GetDetailCells()
{
    return { &m_InboundVolume, &m_QuietEnvironment, &m_BandpassFilter, &m_VOXThreshold,
             &m_VOXRelease,    &m_OutboundVolume,   &m_BuzzerFader };
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::Set(SystemFile* system, KInterconnectPatch::Ptr patch)
{
    m_pSystemFile = system;
    m_Patch = std::move(patch);
    m_SelectedLine = -1;
    m_InboundGrid.ClearLayout(2);
    m_OutboundGrid.ClearLayout(2);
    resized();
}

int PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::GetExpectedHeight(int width)
{
    return m_InboundGrid.GetExpectedHeight(width) + m_OutboundGrid.GetExpectedHeight(width) + 2 * kRowHeight;
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::resized()
{
    LayOutTitledGrids(getWidth(), m_InboundTitle, m_InboundGrid, m_OutboundTitle, m_OutboundGrid);
}

//==============================================================================
PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::
    PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch()
{
    for (auto* title : { &m_GPITitle, &m_GPOTitle })
        addAndMakeVisible(*title);
    for (auto* grid : { &m_GPIGrid, &m_GPOGrid })
    {
        grid->ClearLayout(2);
        addAndMakeVisible(*grid);
    }
    addChildComponent(m_Info);
}

PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::
    ~PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch() = default;

void PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::Set(SystemFile* system, KInterconnectPatch::Ptr patch)
{
    m_pSystemFile = system;
    m_Patch = std::move(patch);
    m_GPIGrid.ClearLayout(2);
    m_GPOGrid.ClearLayout(2);
    m_Info.setVisible(m_Patch == nullptr);
    resized();
}

int PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::GetExpectedHeight(int width)
{
    return m_GPIGrid.GetExpectedHeight(width) + m_GPOGrid.GetExpectedHeight(width) + 2 * kRowHeight;
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::resized()
{
    LayOutTitledGrids(getWidth(), m_GPITitle, m_GPIGrid, m_GPOTitle, m_GPOGrid);
    m_Info.setBounds(getLocalBounds());
}

//==============================================================================
PageRoleIOConfig_PanelEditor_InterconnectPatch::Content::Content(PageRoleIOConfig_PanelEditor_InterconnectPatch& editor)
    : MessageHandler({ MainMenuMessage_WorkingModeChanged::TypeId }), m_Type(&editor, "TYPE", 5402),
      m_PatchId(&editor, "Oltrix Patch ID", 0), m_Editor(editor)
{
    m_Type.GetRadioButtons().AddOption(KInterconnectPatch::TypeVantor, "VANTOR");
    m_Type.GetRadioButtons().AddOption(KInterconnectPatch::TypeOltrix, "OLTRIX");
    m_AudioTitle.m_Title = "AUDIO PATCH";
    m_ControlTitle.m_Title = "CONTROL PATCH";
    for (juce::Component* child :
         { static_cast<juce::Component*>(&m_Type), static_cast<juce::Component*>(&m_PatchId),
           static_cast<juce::Component*>(&m_AudioTitle), static_cast<juce::Component*>(&m_Audio),
           static_cast<juce::Component*>(&m_ControlTitle), static_cast<juce::Component*>(&m_Control) })
        addAndMakeVisible(child);
}

PageRoleIOConfig_PanelEditor_InterconnectPatch::Content::~Content() = default;

void PageRoleIOConfig_PanelEditor_InterconnectPatch::Content::Set(SystemFile* system, KInterconnectPatch::Ptr patch)
{
    m_pSystemFile = system;
    m_Patch = std::move(patch);

    const int type = m_Patch != nullptr ? m_Patch->m_InterconnectType : 0;
    m_Type.GetRadioButtons().SetSelectedOption(type);
    juce::ignoreUnused(m_Editor);
    m_PatchId.intEditor.SetValue(m_Patch != nullptr ? m_Patch->m_PatchId : 0, 1, 999);
    m_PatchId.setVisible(type == KInterconnectPatch::TypeOltrix);

    // A patch of an unknown type shows no sub-editors.
    const bool known = type == KInterconnectPatch::TypeVantor || type == KInterconnectPatch::TypeOltrix;
    for (juce::Component* part :
         { static_cast<juce::Component*>(&m_AudioTitle), static_cast<juce::Component*>(&m_Audio),
           static_cast<juce::Component*>(&m_ControlTitle), static_cast<juce::Component*>(&m_Control) })
        part->setVisible(known);
    m_Audio.Set(system, known ? m_Patch : nullptr);
    m_Control.Set(system, known ? m_Patch : nullptr);
    resized();
}

int PageRoleIOConfig_PanelEditor_InterconnectPatch::Content::GetExpectedHeight(int width)
{
    const int R = kRowHeight;
    int height = R + 2 * (int) (2.0f * (float) R / 42.0f);
    if (m_Audio.isVisible())
        height += R + m_Audio.GetExpectedHeight(width);
    if (m_Control.isVisible())
        height += R + m_Control.GetExpectedHeight(width);
    return height;
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch::Content::resized()
{
    const int w = getWidth();
    const int R = kRowHeight;
    const int gap = (int) (2.0f * (float) R / 42.0f);
    int y = gap;
    m_Type.setBounds(0, y, w / kTypeLineWidth, R);
    m_PatchId.setBounds(w / kTypeLineWidth, y, w - w / kTypeLineWidth, R);
    y += R + gap;
    for (auto [title, part] : { std::pair<juce::Component*, KGridCell*> { &m_AudioTitle, &m_Audio },
                                std::pair<juce::Component*, KGridCell*> { &m_ControlTitle, &m_Control } })
    {
        if (! part->isVisible())
            continue;
        title->setBounds(0, y, w, kTitleHeight);
        y += R;
        const int height = part->GetExpectedHeight(w);
        part->setBounds(0, y, w, height);
        y += height;
    }
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch::Content::OnMessage(MessageBaseClass* message)
{
    if (message != nullptr && message->GetTypeId() == MainMenuMessage_WorkingModeChanged::TypeId)
        Set(m_pSystemFile, m_Patch);
}

//==============================================================================
PageRoleIOConfig_PanelEditor_InterconnectPatch::PageRoleIOConfig_PanelEditor_InterconnectPatch()
{
    m_Viewport.setViewedComponent(&m_Content, false);
    m_Viewport.setScrollBarsShown(true, false);
    addAndMakeVisible(m_Viewport);
    m_Content.Set(nullptr, nullptr);
}

PageRoleIOConfig_PanelEditor_InterconnectPatch::~PageRoleIOConfig_PanelEditor_InterconnectPatch()
{
    m_Viewport.setViewedComponent(nullptr, false);
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch::Set(KDataListBaseItem::Ptr item)
{
    m_Patch = dynamic_cast<KInterconnectPatch*>(item.get());
    m_Item = m_Patch.get();
    UpdateFromDocument();
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch::UpdateFromDocument()
{
    m_Content.Set(m_SystemFile.get(), m_Patch);
    resized();
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch::SetEditablePartsEnabled(bool enabled)
{
    m_Content.setEnabled(enabled);
}

int PageRoleIOConfig_PanelEditor_InterconnectPatch::GetExpectedHeight(int width)
{
    return m_Content.GetExpectedHeight(width);
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch::resized()
{
    m_Viewport.setBounds(getLocalBounds());
    const int width = juce::jmax(0, getWidth() - m_Viewport.getScrollBarThickness());
    m_Content.setSize(width, m_Content.GetExpectedHeight(width));
}

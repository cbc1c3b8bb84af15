/*
 * Shows whether one channel belongs to the group and turns a click on the tick into a toggle. The
 * grid reuses cells, so Refresh can bind a cell to another group and channel, and a click acts on
 * the pair given last.
 */
#include "tool/pages/system/PageSystemConfig_PanelEditor_TTMItem.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/look/ImageResources.h"

namespace
{
constexpr int kTTMTickX = 25;
constexpr int kTTMTickSize = 25;
constexpr int kNameMinX = 75;
constexpr int kTickHelpId = 4101;
constexpr int kCellHelpId = 4102;
} // namespace

PageSystemConfig_PanelEditor_TTMItem::PageSystemConfig_PanelEditor_TTMItem()
    : m_Tick(KLayoutManager::MT_None, ImageResources::IMG_CheckOff, ImageResources::IMG_CheckOn, CPID_WidgetContent_Fg,
             CPID_SelectedWidgetContent_Fg, kTickHelpId),
      m_Name(nullptr, static_cast<KTextEditorDisplayTypes>(DT_ReadOnly | DT_TwoLines)), m_HelpHandler(this, kCellHelpId)
{
    m_Tick.addListener(this);
    addAndMakeVisible(m_Tick);
    addAndMakeVisible(m_Name);
    HelpHandler::PreventTriggerFrom(&m_Name);
}

PageSystemConfig_PanelEditor_TTMItem::~PageSystemConfig_PanelEditor_TTMItem()
{
    m_Tick.removeListener(this);
}

void PageSystemConfig_PanelEditor_TTMItem::Refresh(KTTMGroup::Ptr group, KPartyline::Ptr channel)
{
    m_Group = std::move(group);
    m_Channel = std::move(channel);
    // Membership is looked up by the channel's internal name; the talk-to-all flag overrides the
    // list.
    const bool ticked = m_Group != nullptr && m_Channel != nullptr
                        && (m_Group->m_TalkToAll || m_Group->m_Partylines.contains(m_Channel->GetInternalName()));
    m_Tick.setToggleState(ticked);
    m_Name.value = m_Channel != nullptr ? m_Channel->GetInternalName() : juce::String();
    m_Name._UpdateColours();
    m_Name.Reset();
    // The name's size depends on its text, so a new text needs a new layout even when the cell
    // keeps its bounds.
    resized();
}

void PageSystemConfig_PanelEditor_TTMItem::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    m_Tick.setBounds(kTTMTickX, (h - kTTMTickSize) / 2, kTTMTickSize, kTTMTickSize);

    float nameWidth = (float) juce::jmax(0, w - 100);
    float nameHeight = (float) juce::jmax(0, h - 14);
    m_Name.CalcSize(nameWidth, nameHeight);
    const int nw = (int) nameWidth;
    const int nh = (int) nameHeight;
    // Centred, but kept clear of the tick, which ends at x = 50: in a cell 295 wide a name of 100
    // starts at 97, one of 195 at 75 instead of 50.
    m_Name.setBounds(juce::jmax(kNameMinX, (w - nw) / 2), (h - nh) / 2, nw, nh);
}

void PageSystemConfig_PanelEditor_TTMItem::buttonClicked(KButtonBase* button)
{
    if (button != &m_Tick || m_Group == nullptr || m_Channel == nullptr)
        return;
    // The channel's own name: the text shown is trimmed, so a name ending in a space or "|" would be toggled
    // under a name no channel has.
    const KTTMGroup::Ptr group = m_Group;
    // The local reference holds the group even if the toggle leads to a Refresh that replaces
    // m_Group.
    group->Toggle(m_Channel->GetInternalName());
}

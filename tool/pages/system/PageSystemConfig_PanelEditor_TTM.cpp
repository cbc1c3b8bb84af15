/*
 * Edits one talk-to-many group through a switch and a grid with one cell per channel. The group
 * arrives through Set and the document through OnSystemConfigDataChange, in either order; both end
 * in _UpdateContent, which waits until it has the two. The grid fetches its cells through the list
 * box callbacks, which pass the current group and a channel to each cell. A click on the switch
 * writes the flag and a new name to the group, while the switch itself is set from the stored flag
 * in _UpdateContent.
 */
#include "tool/pages/system/PageSystemConfig_PanelEditor_TTM.h"

#include "foundation/ItemIdentity.h"
#include "foundation/QuestionAsker.h"
#include "tool/pages/system/PageSystemConfig_PanelEditor_TTMItem.h"
#include "widgets/look/ColourPalette.h"

namespace
{
constexpr int kSwitchHelpId = 4100;
constexpr int kSwitchHeight = 35;
constexpr int kTop = 7;
constexpr int kGap = 7;
const char* const kNameErrorTitle = "Name error";
const char* const kNameExistsText = "The name '%NAME%' already exists";
} // namespace

const char* const PageSystemConfig_PanelEditor_TTM::TalkToAllName = "TTA";

PageSystemConfig_PanelEditor_TTM::PageSystemConfig_PanelEditor_TTM()
    : m_Switch(juce::translate("Talk To All (TTA)"), kSwitchHelpId)
{
    m_Switch.addListener(this);
    addAndMakeVisible(m_Switch);
    m_Grid.content.m_RowHeight = RowHeight;
    m_Grid.content.m_ItemWidth = ColumnWidth;
    m_Grid.content.m_RowOrder = true;
    m_Grid.setScrollBarsShown(true, false);
    addAndMakeVisible(m_Grid);
}

PageSystemConfig_PanelEditor_TTM::~PageSystemConfig_PanelEditor_TTM()
{
    m_Switch.removeListener(this);
}

void PageSystemConfig_PanelEditor_TTM::Set(KDataListBaseItem::Ptr item)
{
    // A null item or one of another type leaves m_Group null; _UpdateContent then returns at once
    // and clicks on the switch are ignored.
    m_Group = dynamic_cast<KTTMGroup*>(item.get());
    _UpdateContent();
}

int PageSystemConfig_PanelEditor_TTM::GetExpectedHeight(int width)
{
    // At least one column, so a width below ColumnWidth can't cause a division by zero. The rows
    // are rounded up: width 900 gives 3 columns, 7 channels give (7 + 2) / 3 = 3 rows, and the
    // height is 210 + 7 + 35 + 7 = 259.
    const int columns = juce::jmax(1, width / ColumnWidth);
    const int rows = (getListBoxItemCount() + columns - 1) / columns;
    return rows * RowHeight + kTop + kSwitchHeight + kGap;
}

bool PageSystemConfig_PanelEditor_TTM::CanBeDeactivated(juce::String&)
{
    return true;
}

void PageSystemConfig_PanelEditor_TTM::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
    _UpdateContent();
}

void PageSystemConfig_PanelEditor_TTM::_UpdateContent()
{
    if (m_Group == nullptr || m_SystemFile == nullptr)
        return;
    m_Switch.setToggleState(m_Group->m_TalkToAll);
    bool otherTalksToAll = false;
    for (auto* group : m_SystemFile->m_TTMGroups)
        if (group != m_Group.get() && group->m_TalkToAll)
            otherTalksToAll = true;
    // A group that talks to all can always be switched off; one that doesn't can be switched on
    // only while no other group has the flag.
    m_Switch.setEnabled(m_Group->m_TalkToAll || ! otherTalksToAll);

    m_Grid.content.m_SelectedIndex = -1;
    m_Grid.content.UpdateSize(m_Grid.getMaximumVisibleWidth(), m_Grid.getMaximumVisibleHeight());
    m_Grid.repaint();
    // With the flag set each channel is shown ticked whatever the group's own list holds, so
    // single ticks would tell nothing.
    m_Grid.setEnabled(! m_Switch.getToggleState());
}

void PageSystemConfig_PanelEditor_TTM::resized()
{
    m_Switch.setBounds(10, kTop, ColumnWidth, kSwitchHeight);
    const int top = m_Switch.getBottom() + kGap;
    // The grid starts at 7 + 35 + 7 = 49; a height below that gives an empty grid instead of a
    // negative one.
    m_Grid.setBounds(0, top, getWidth(), juce::jmax(0, getHeight() - top));
}

void PageSystemConfig_PanelEditor_TTM::buttonClicked(KButtonBase* button)
{
    if (button != &m_Switch || m_SystemFile == nullptr || m_Group == nullptr)
        return;
    // The switch still shows the state from before the click, so the wanted state is its opposite.
    const bool talkToAll = ! m_Switch.getToggleState();
    if (talkToAll == m_Group->m_TalkToAll)
        return;

    // The message box below runs a loop in which the frame may hand this editor another group.
    const KTTMGroup::Ptr group = m_Group;
    const SystemFile::Ptr system = m_SystemFile;
    if (talkToAll)
    {
        // A loaded document may already hold another group of that name: two groups of one name would make
        // every reference to either ambiguous.
        for (auto* other : system->m_TTMGroups)
            if (other != group.get()
                && ItemIdentity::GetDisplayName(other->GetInternalName()).equalsIgnoreCase(TalkToAllName))
            {
                // Flag and name are still unchanged at this point, so refusing needs no undo.
                QuestionAsker::Message(QuestionAsker::IconError, juce::translate(kNameErrorTitle),
                                       juce::translate(kNameExistsText).replace("%NAME%", TalkToAllName));
                return;
            }
    }

    // The flag is written before the rename, so whatever reads the group during the rename finds
    // the new state.
    group->m_TalkToAll = talkToAll;
    if (auto* document = group->GetDocument())
        document->SetModifiedFlag(true);
    // The name from before switching on isn't kept: switching off asks the document for a new one.
    if (talkToAll)
        group->SetInternalName(system.get(), TalkToAllName);
    else
        group->SetInternalName(system.get(), system->FindNewAssetName(DT_TTMGroup, "TTM", false));
}

//==============================================================================
int PageSystemConfig_PanelEditor_TTM::getListBoxItemCount()
{
    return m_SystemFile != nullptr ? m_SystemFile->m_Partylines.GetCount() : 0;
}

void PageSystemConfig_PanelEditor_TTM::paintListBoxItem(int, juce::Graphics& g, int, int, int column, int row, bool)
{
    g.fillAll(findColour((column + row) % 2 == 0 ? CPID_WidgetOptionContent_Bkg0 : CPID_WidgetOptionContent_Bkg1));
}

juce::Component* PageSystemConfig_PanelEditor_TTM::refreshListBoxItemComponent(int index, bool,
                                                                               juce::Component* existing, int&)
{
    auto* cell = dynamic_cast<PageSystemConfig_PanelEditor_TTMItem*>(existing);
    if (cell == nullptr)
        cell = new PageSystemConfig_PanelEditor_TTMItem();
    // Stays null for an index outside the channels, which the cell shows as empty and unticked.
    KPartyline::Ptr channel;
    if (m_SystemFile != nullptr && juce::isPositiveAndBelow(index, m_SystemFile->m_Partylines.GetCount()))
        channel = m_SystemFile->m_Partylines.GetItem(index);
    cell->Refresh(m_Group, channel);
    return cell;
}

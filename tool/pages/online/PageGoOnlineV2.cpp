/*
 * Shows the physical networks of the network model as a stack of sections beside a warning panel.
 * Messages, document changes and activation don't touch the layout themselves; they restart
 * m_RebuildTimer, so a burst of them ends in one rebuild. When the delay is over and no modal box
 * or drag is running, _RebuildLayout deletes the sections, builds new ones, puts the active
 * network on top and points the warning panel at the first section's network.
 */
#include "tool/pages/online/PageGoOnlineV2.h"

#include "foundation/MainMenuMessage_WorkingModeChanged.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelMessageTypes.h"
#include "tool/pages/MainMenuMessage_AdvancedModeChanged.h"
#include "tool/pages/PageIDs.h"
#include "tool/pages/online/PGO2_PhysicalNetwork.h"
#include "widgets/look/ColourPalette.h"

const char* const PageGoOnlineV2::NetworkTitle = "Network ";
const char* const PageGoOnlineV2::NoDeviceTitle = "No device found. Searched on: ";

namespace
{
// Both ids are registered in the constructor and tested again in OnMessage; a further one has to
// be added in both places.
constexpr int kTopologyChange = 0x4006;
constexpr int kPresenceChange = 0x4008;
} // namespace

PageGoOnlineV2::PageGoOnlineV2()
    : PageBase(PageID_OnlineSystems),
      MessageHandler({ kTopologyChange, kPresenceChange, MainMenuMessage_AdvancedModeChanged::TypeId,
                       MainMenuMessage_WorkingModeChanged::TypeId })
{
    setName("PGV2");
    addAndMakeVisible(m_DiscoveredOnlineSystems);
    addAndMakeVisible(m_WarningPanel);
}

PageGoOnlineV2::~PageGoOnlineV2()
{
    m_RebuildTimer.stopTimer();
}

void PageGoOnlineV2::OnSystemConfigDataChange()
{
    // Changes that arrive while the page is inactive are dropped, which loses nothing because
    // OnPageActivated starts a rebuild anyway.
    if (IsActive())
        m_RebuildTimer.Restart();
}

void PageGoOnlineV2::OnPageActivated()
{
    m_RebuildTimer.Restart();
}

// A pending rebuild is not cancelled; it still runs after the page is left.
void PageGoOnlineV2::OnPageDeactivated() {}

bool PageGoOnlineV2::IsEditorPreventingContextSwitch(juce::String&)
{
    return false;
}

void PageGoOnlineV2::OnResized(juce::Rectangle<int> area)
{
    const int w = area.getWidth();
    // The panel takes its width first and the list gets what is left. A width of 1000 gives the
    // panel 400 and the list 600 - 7 = 593; at 403 the gap shrinks to 3 and the list to 0, so no
    // width becomes negative.
    const int panelWidth = juce::jmin(w, WarningPanelWidth);
    m_WarningPanel.setBounds(area.getX() + w - panelWidth, area.getY(), panelWidth, area.getHeight());
    const int rest = w - panelWidth;
    m_DiscoveredOnlineSystems.setBounds(area.getX(), area.getY(), rest - juce::jmin(rest, ColumnGap), area.getHeight());
}

void PageGoOnlineV2::OnMessage(MessageBaseClass* message)
{
    if (message == nullptr || ! IsActive())
        return;
    const int type = message->GetTypeId();
    // The modes decide whether the tiles carry the developer block, and so their heights.
    if (type == kTopologyChange || type == kPresenceChange || type == MainMenuMessage_AdvancedModeChanged::TypeId
        || type == MainMenuMessage_WorkingModeChanged::TypeId)
        m_RebuildTimer.Restart();
}

juce::StringArray PageGoOnlineV2::GetSearchedInterfaceNames()
{
    // Stays empty while there is no network model.
    juce::StringArray names;
    if (auto* model = NetworkModel::m_pInstance)
    {
        auto& interfaces = model->GetEngine().GetInterfaces();
        for (int i = 0; i < interfaces.GetInterfaceCount(); ++i)
            names.add(NetworkModelDevice::TextFromDevice(interfaces.GetInterface(i)->GetAdapterFullName()));
    }
    return names;
}

juce::uint32 PageGoOnlineV2::_GetMillisecondCounter() const
{
    return juce::Time::getMillisecondCounter();
}

bool PageGoOnlineV2::_IsRebuildHeld()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0
           || m_DiscoveredOnlineSystems.isDragAndDropActive();
}

//==============================================================================
void PageGoOnlineV2::DelayedRebuildLayout::Restart()
{
    // The due time may wrap around with the 32-bit counter; timerCallback allows for that.
    m_Due = m_Page._GetMillisecondCounter() + (juce::uint32) RebuildDelayMs;
    m_Pending = true;
    startTimer(RebuildDelayMs);
}

void PageGoOnlineV2::DelayedRebuildLayout::timerCallback()
{
    // A juce::Timer repeats until stopped, so it is stopped first and started again only where
    // more waiting is needed.
    stopTimer();
    if (! m_Pending)
        return;
    // The signed difference stays right across a counter wrap: due 5 and now 0xfffffff0 give 21 ms
    // left. If the timer fires at 97 ms of the 100, it waits the remaining 3.
    const auto left = (juce::int32)(m_Due - m_Page._GetMillisecondCounter());
    if (left > 0)
    {
        startTimer(left);
        return;
    }
    // The rebuild deletes every card and tile; it waits until no box or drag is running in them.
    if (m_Page._IsRebuildHeld())
    {
        startTimer(HeldRetryMs);
        return;
    }
    // Cleared before the rebuild, so that a Restart made during it remains pending.
    m_Pending = false;
    m_Page._RebuildLayout();
}

//==============================================================================
void PageGoOnlineV2::_RebuildLayout()
{
    ++m_RebuildCount;
    const auto document = GetSystemFile();
    auto& list = m_DiscoveredOnlineSystems;
    // Section pointers obtained before this call must not be used afterwards.
    list.DeleteSections();
    list.SetSystemFile(document);

    auto* model = NetworkModel::m_pInstance;
    if (model != nullptr)
        for (const auto& record : model->GetPhysicalNetworks().GetPhysicalNetworks())
        {
            // Only a record with neither a signature nor a name is skipped; one with signature 0
            // and names still gets a section.
            if (record.signature == 0 && record.names.isEmpty())
                continue;
            const auto title =
                juce::translate(NetworkTitle) + juce::String(record.number) + ": " + record.names.joinIntoString(", ");
            auto section = std::make_unique<PGO2_PhysicalNetwork>(record.signature, document, false, false, title);
            section->_RebuildContent();
            list.AddSection(std::move(section));
        }

    // Without any device the page still shows the open system, and where it looked: an interface left out in
    // the preferences is the usual reason, and the section's button leads there.
    if (list.GetSections().isEmpty())
    {
        auto section = std::make_unique<PGO2_PhysicalNetwork>(0, document, true, false,
                                                              juce::translate(NoDeviceTitle)
                                                                  + GetSearchedInterfaceNames().joinIntoString(", "));
        section->SetPreferencesAlwaysShown();
        list.AddSection(std::move(section));
    }

    // Includes the fallback section, for which _RebuildContent has not been called above. The
    // bulk-edit state is set first, so the content is rebuilt with it in place.
    for (auto* section : list.GetSections())
    {
        section->SetBulkEdit(list.IsBulkEdit());
        section->_RebuildContent();
    }
    list.TrigRecalcLayout();

    const juce::int64 active = model != nullptr ? model->GetPhysicalNetworks().GetActivePhysicalNetworkSignature() : 0;
    // Two passes put the active network first and keep the list's order for the rest: signatures
    // 5, 9, 7 with 9 active become 9, 5, 7. If none matches, the order is unchanged. The pointers
    // are borrowed from the list.
    juce::Array<PGO2_PhysicalNetwork*> order;
    for (auto* section : list.GetSections())
        if (section->GetSignature() == active)
            order.add(section);
    for (auto* section : list.GetSections())
        if (section->GetSignature() != active)
            order.add(section);

    for (int i = 0; i < order.size(); ++i)
    {
        order[i]->SetFirstSection(i == 0);
        order[i]->SetTitleColourIndex(i == 0 ? 0 : 1);
        order[i]->_RebuildContent();
    }
    list.StackSections(order);
    list.TrigRecalcLayout();

    // Without a document, or while it is controlled elsewhere, both halves of the page are
    // disabled but still filled.
    const bool enabled = document != nullptr && ! document->m_ControlledElsewhere;
    list.setEnabled(enabled);
    m_WarningPanel.setEnabled(enabled);

    // The panel looks at the network shown first, whose card is the open system's: with no active network (no
    // device of the system was online when it opened) that is the first network all the same, and devices
    // dragged into the system there are analysed.
    m_WarningPanel.SetSystem(document, order.isEmpty() ? active : order[0]->GetSignature());
    m_WarningPanel.GetDelayedTrig().Restart();
}

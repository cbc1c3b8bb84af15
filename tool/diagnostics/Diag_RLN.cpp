/*
 * Keeps the latest partyline state in plain fields and draws the table straight from them.
 * OnMessage writes one user count or replaces a whole 32-bit mask, whether or not the panel is
 * monitoring, and GetCellText reads the same fields back for each cell that is painted.
 * _UpdateVisibility swaps the table for a text while the engine does not count as up; it runs from
 * StartMonitoring and after each message, so connect and disconnect take effect there too.
 */
#include "tool/diagnostics/Diag_RLN.h"

#include "document/SystemFileMessages.h"
#include "network/CNMWrapperMessages.h"
#include "network/NetworkModel.h"
#include "tool/diagnostics/Diag_TableColumn.h"

const char* const Diag_RLN::NotConnectedText =
    "Not connected to the network.\nSwitch to [ONLINE SYSTEMS] tab to monitor RLN data here.";

namespace
{
using Types = NetworkModelMessageTypes::TypeId;

const Diag_TableColumn kRLNColumns[] = {
    { Diag_RLN::CID_Partyline, "PL", 30 }, { Diag_RLN::CID_Users, "#users", 50 }, { Diag_RLN::CID_Call, "Call", 50 },
    { Diag_RLN::CID_Alarm, "Alarm", 50 },  { Diag_RLN::CID_Flag, "Flag", 50 },    { Diag_RLN::CID_GPO, "GPO", 50 },
    { Diag_RLN::CID_Kill, "Kill", 50 },
};
} // namespace

Diag_RLN::Diag_RLN()
    : MessageHandler({ Types::CNMRLNUsedPartylineChange, Types::CNMRLNCallStatusChange, Types::CNMRLNAlarmStatusChange,
                       Types::CNMRLNFlagsStatusChange, Types::CNMRLNSystemGPOStatesChange, Types::CNMRLNKillPartyline,
                       SystemFileMessage_OnLoadOrNewFile::TypeId, SystemFileMessage_OnChange::TypeId, Types::OnConnect,
                       Types::OnDisconnect })
{
    for (const auto& c : kRLNColumns)
        m_Table.getHeader().addColumn(c.header, c.id, c.width, c.minimum, c.maximum);
    // Added hidden: only _UpdateVisibility shows the table.
    addChildComponent(m_Table);
}

Diag_RLN::~Diag_RLN()
{
    StopMonitoring();
}

// Without a network model the result is 0, which _UpdateVisibility takes as not connected.
juce::int64 Diag_RLN::_GetConnectTime() const
{
    return NetworkModel::m_pInstance != nullptr ? NetworkModel::m_pInstance->GetEngine().GetConnectTime() : 0;
}

void Diag_RLN::StartMonitoring()
{
    m_Monitoring = true;
    m_Table.updateContent();
    _UpdateVisibility();
}

void Diag_RLN::StopMonitoring()
{
    m_Monitoring = false;
}

void Diag_RLN::OnMessage(MessageBaseClass* message)
{
    // A message that is no value message changes no stored state, but it still reaches the
    // visibility check and the repaint below.
    const auto* value = dynamic_cast<const CNMRLNValueMessage*>(message);
    if (value != nullptr)
    {
        switch (message->GetTypeId())
        {
            case Types::CNMRLNUsedPartylineChange:
                // The index comes from a device: one outside the table changes nothing.
                if (value->m_Value < (juce::uint32) NumPartylines)
                    m_UsedPartylines[value->m_Value] = (juce::int32) value->m_Second;
                break;
            // Each mask is replaced, not merged: a partyline whose bit is 0 in the new value loses
            // its mark.
            case Types::CNMRLNCallStatusChange: m_CallMask = value->m_Value; break;
            case Types::CNMRLNAlarmStatusChange: m_AlarmMask = value->m_Value; break;
            case Types::CNMRLNFlagsStatusChange: m_FlagMask = value->m_Value; break;
            case Types::CNMRLNSystemGPOStatesChange: m_GPOMask = value->m_Value; break;
            case Types::CNMRLNKillPartyline: m_KillMask = value->m_Value; break;
            default: break;
        }
    }

    if (m_Monitoring)
        m_Table.updateContent();
    _UpdateVisibility();
    m_Table.repaint();
}

void Diag_RLN::_UpdateVisibility()
{
    const auto connectTime = _GetConnectTime();
    // With a connect time of 10000, the table is still hidden at 12000 (2000 is not above the
    // limit) and shows from 12001 on.
    const bool connected = connectTime != 0 && _GetNow() - connectTime > ConnectedDelayMs;
    if (connected != m_Table.isVisible())
    {
        m_Table.setVisible(connected);
        // The panel itself must be repainted too, since paint draws the text only while the table
        // is hidden.
        repaint();
    }
}

juce::String Diag_RLN::GetCellText(int row, int columnId) const
{
    if (row < 0 || row >= NumPartylines)
        return {};
    // Bit n of a mask belongs to partyline n: with mask 5, rows 0 and 2 get the mark and row 1
    // stays empty. The range check above also keeps the shift below 32, the width of the mask.
    const auto bit = [row](juce::uint32 mask, const char* mark) {
        return (mask >> row) & 1u ? juce::String(mark) : juce::String();
    };
    switch (columnId)
    {
        case CID_Partyline: return juce::String(row);
        case CID_Users: return juce::String(m_UsedPartylines[row]);
        case CID_Call: return bit(m_CallMask, "C");
        case CID_Alarm: return bit(m_AlarmMask, "A");
        case CID_Flag: return bit(m_FlagMask, "F");
        case CID_GPO: return bit(m_GPOMask, "G");
        case CID_Kill: return bit(m_KillMask, "K");
        default: return {};
    }
}

void Diag_RLN::paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    const auto text = GetCellText(rowNumber, columnId);
    if (text.isEmpty())
        return;
    g.setColour(juce::Colours::white);
    g.drawText(text, 4, 0, width - 8, height, juce::Justification::centredLeft, true);
}

void Diag_RLN::paint(juce::Graphics& g)
{
    if (m_Table.isVisible())
        return;
    g.setColour(juce::Colours::white);
    g.drawFittedText(NotConnectedText, getLocalBounds(), juce::Justification::centred, 2);
}

void Diag_RLN::resized()
{
    m_Table.setBounds(getLocalBounds());
}

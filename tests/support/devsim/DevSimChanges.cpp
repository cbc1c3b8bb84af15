/*
 * Applies string changes, whether a tool wrote them or a command made them, to the stored answers
 * and the engine, and flips a status bit to tell of them. Both kinds go through _Apply, which
 * reports whether it flipped a bit, and Set flips one itself when it did not. A factory reset is
 * only noted here and carried out by OnRestart.
 */
#include "tests/support/devsim/DevSimChanges.h"
#include "tests/support/devsim/DevSimStringIds.h"

#include <cstdio>

namespace devsim
{
namespace
{
std::string OneLine(const std::string& text)
{
    std::string line;
    for (char c : text)
    {
        if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else if (c == '\\')
            line += "\\\\";
        else
            line += c;
    }
    return line;
}
} // namespace

Changes::Changes(CNM::Engine& engine, CNM::NetworkInterfaceList& interfaces, DevSimAnswers& answers, Hooks hooks)
    : m_Engine(engine), m_Answers(answers), m_Hooks(std::move(hooks)), m_Silence(engine, interfaces)
{
    engine.RegisterApplicationExtension(&m_IntercomStatus);
}

void Changes::SetHeaps(int count)
{
    // Only a device that reports its heaps announces the descriptor at all, as a tool sees it.
    if (count > 0)
        std::call_once(m_HeapsRegistered, [this] { m_Engine.RegisterApplicationExtension(&m_Heaps); });
    m_Heaps.SetCount(count);
}

void Changes::PrintReceived(uint32_t id, int index, const std::string& text)
{
    if (index < 0)
        std::printf("GPS 0x%X %s\n", id, OneLine(text).c_str());
    else
        std::printf("IGPS 0x%X %d %s\n", id, index, OneLine(text).c_str());
    std::fflush(stdout);
}

void Changes::OnWrite(uint32_t id, int index, const std::string& text)
{
    _Apply(id, index, text);
}

void Changes::Set(uint32_t id, int index, const std::string& text)
{
    // A second flip would put the bit back and hide the change, hence the check of the result.
    // Plain strings use bit 0.
    if (! _Apply(id, index, text))
        _ToggleFlag(index < 0 ? 0 : index);
}

bool Changes::_Apply(uint32_t id, int index, const std::string& text)
{
    if (index < 0)
    {
        switch (id)
        {
            case GPSID_DeviceName:
            {
                // The identity is read, changed and set whole, so its other fields survive.
                auto identity = m_Engine.GetIdentity();
                identity.InstanceName = CNM::String(text);
                m_Engine.SetIdentity(identity);
                // Leaves only this switch; the name is still stored as an answer below.
                break;
            }
            case GPSID_RLN_RestoreFactoryConfig:
            {
                // Taken at the next restart, which the tool asks for with a reset of its own.
                std::lock_guard<std::mutex> l(m_Lock);
                // Returning here keeps the request itself from being stored as an answer.
                m_FactoryReset = true;
                return false;
            }
            default: break;
        }
        m_Answers.Store(id, -1, CNM::String(text));
        switch (id)
        {
            case GPSID_RLN_CurrentRole:
            case GPSID_RLN_CurrentIOSetting:
            case GPSID_RLN_CurrentAlternateIOSetting0:
            case GPSID_RLN_InterconnectPatch: _ToggleFlag(0); return true;
            default: return false;
        }
    }

    if (id == GPSID_RLN_DisconnectUser)
    {
        // The empty text counts as an answer, so the default user name does not come back. The
        // text written with the request is not used.
        m_Answers.Store(GPSID_RLN_CurrentUser, index, CNM::String());
        _ToggleFlag(index);
        return true;
    }
    m_Answers.Store(id, index, CNM::String(text));
    switch (id)
    {
        case GPSID_RLN_CurrentRole:
        case GPSID_RLN_CurrentIOSetting:
        case GPSID_RLN_CurrentUser:
        case GPSID_RLN_CurrentClientName: _ToggleFlag(index); return true;
        default: return false;
    }
}

void Changes::_ToggleFlag(int bit)
{
    // Higher bits belong to the state half of the word. A string with a larger index is still
    // stored, but no flag tells of it.
    if (bit < 0 || bit > 15)
        return;
    std::lock_guard<std::mutex> l(m_Lock);
    const uint32_t word = m_Engine.GetStatusWord();
    // In state 2, bit 4 turns 0x00020000 into 0x00020010, and the next change turns it back. In
    // other states the low half may hold something else, such as firmware progress, so it is left
    // alone.
    if ((word >> 16) == kRunning)
        m_Engine.SetStatusWord(word ^ (1u << bit));
}

void Changes::SetStatusWord(uint32_t word)
{
    std::lock_guard<std::mutex> l(m_Lock);
    m_Engine.SetStatusWord(word);
}

void Changes::OnRestart()
{
    {
        std::lock_guard<std::mutex> l(m_Lock);
        if (! m_FactoryReset)
            return;
        // Cleared so that one request acts at one restart. The lock ends here, before the hook and
        // the engine are called.
        m_FactoryReset = false;
    }
    // Back from the factory: it runs the factory default configuration, in that configuration's system, and
    // holds no configuration a tool sent.
    if (m_Hooks.dropHeldConfiguration)
        m_Hooks.dropHeldConfiguration();
    auto identity = m_Engine.GetIdentity();
    identity.SystemName = CNM::String(kFactoryDefaultName);
    identity.SystemSubID = kFactoryDefaultHash;
    m_Engine.SetIdentity(identity);
}
} // namespace devsim

/*
 * Answers string queries from two layers: a map of texts, looked up first, and defaults worked out
 * afresh for each query from the model code, the network callback and the up time. Override and
 * Store write the same map slot, so whichever came last wins. Defaults are not stored, so live
 * values such as the up time keep moving until a text for the same id and index hides them.
 */
#include "DevSimAnswers.h"
#include "tests/support/devsim/DevSimStringIds.h"

#include <chrono>
#include <cstdio>

namespace devsim
{
namespace
{
// The steady clock keeps a change of the system's time from making the up time jump or run
// backwards. The value only means something as a difference from m_StartMs.
uint64_t nowMs()
{
    return (uint64_t) std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool hasBackIO(uint32_t model)
{
    return model == 77 || model == 79 || model == 80 || model == 84;
}

bool hasInterconnect(uint32_t model)
{
    return model == 77 || model == 84;
}

const char* roleName(uint32_t model)
{
    switch (model)
    {
        case 78: return "Beltpack";
        case 79: return "Wireless Station";
        case 80: return "Wall Station";
        default: return "Station";
    }
}
} // namespace

DevSimAnswers::DevSimAnswers(uint32_t modelCode, std::function<Network()> network)
    : m_ModelCode(modelCode), m_Network(std::move(network)), m_StartMs(nowMs())
{
}

void DevSimAnswers::Override(uint32_t id, int index, const std::string& text)
{
    std::lock_guard<std::mutex> l(m_Lock);
    m_Texts[{ id, index }] = text;
}

void DevSimAnswers::Store(uint32_t id, int index, const CNM::String& text)
{
    std::lock_guard<std::mutex> l(m_Lock);
    m_Texts[{ id, index }] = text.std();
}

// A stored text wins even when it is empty, and the result is then true. When the result is false,
// text is left as the caller passed it.
bool DevSimAnswers::Answer(uint32_t id, int index, CNM::String& text)
{
    {
        std::lock_guard<std::mutex> l(m_Lock);
        auto found = m_Texts.find({ id, index });
        if (found != m_Texts.end())
        {
            text = CNM::String(found->second);
            return true;
        }
    }
    bool known = false;
    // Runs after the lock is released, so the network callback is never called with m_Lock held.
    const auto answer = _Default(id, index, known);
    if (known)
        text = CNM::String(answer);
    return known;
}

uint64_t DevSimAnswers::UpTimeMs() const
{
    return nowMs() - m_StartMs;
}

void DevSimAnswers::Restarted()
{
    // Query threads may read the start time at this moment; it is atomic, so no lock is taken.
    m_StartMs = nowMs();
}

std::string DevSimAnswers::FormatUpTime(uint64_t ms)
{
    // Each unit is the whole count modulo the next larger unit, and days are not wrapped: 93784005
    // ms gives "1 d 02:03:04.005".
    char text[64];
    std::snprintf(text, sizeof(text), "%llu d h %02u:%02u:%02u.%03u", (unsigned long long) (ms / 86400000),
                  (unsigned) (ms / 3600000 % 24), (unsigned) (ms / 60000 % 60), (unsigned) (ms / 1000 % 60),
                  (unsigned) (ms % 1000));
    return text;
}

// The defaults of a device of the model: what a freshly started device of that kind reports.
std::string DevSimAnswers::_Default(uint32_t id, int index, bool& known) const
{
    // Cases that depend on the model reassign this before returning. They may return a text along
    // with false, as for the daisy chain on a model other than 78, so callers must go by known and
    // not by the text.
    known = true;
    const std::string member = std::to_string(index);
    if (index >= 0)
    {
        // Only a type-79 station hosts wireless members, at the indexes 4 to 7.
        known = m_ModelCode == 79 && index >= 4 && index <= 7;
        switch (id)
        {
            case GPSID_RLN_CurrentClientName: return "Client-" + member;
            case GPSID_RLN_CurrentUser: return "User-" + member;
            case GPSID_RLN_CurrentRole: return "Member Role-" + member;
            case GPSID_RLN_CurrentIOSetting: return "Member IO-" + member;
            default: known = false; return {};
        }
    }

    switch (id)
    {
        case GPSID_NetworkSettings:
        {
            // Asked on every query, so a changed address shows in the next answer.
            const auto network = m_Network();
            return "0," + network.address + "," + network.mask + ",0.0.0.0";
        }
        case GPSID_RLN_UpTime: return std::to_string(UpTimeMs());
        case GPSID_RLN_SupportData:
            return "{\"DownStreamMACAddr\":\"\",\"UpTime\":\"" + FormatUpTime(UpTimeMs())
                   + "\",\"Volt1\":\"48.0\",\"Volt2\":\"47.9\",\"Cur1\":\"250\",\"Cur2\":\"120\",\"Temperature\":"
                     "\"41\"}";
        case GPSID_RLN_DaisyChain: known = m_ModelCode == 78; return "{\"DownStreamMACAddr\":\"\"}";
        case GPSID_RLN_CurrentRole: return roleName(m_ModelCode);
        case GPSID_RLN_CurrentIOSetting: return "Front IO Default";
        case GPSID_RLN_CurrentAlternateIOSetting0: known = hasBackIO(m_ModelCode); return "Back IO Default";
        case GPSID_RLN_InterconnectPatch: known = hasInterconnect(m_ModelCode); return "No Patch";
        case GPSID_RLN_CurrentInterconnectState: known = hasInterconnect(m_ModelCode); return "Idle";
        default: known = false; return {};
    }
}
} // namespace devsim

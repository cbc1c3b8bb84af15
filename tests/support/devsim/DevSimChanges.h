#pragma once

// What changes on a simulated device while it runs, and how it tells: strings a tool writes (printed as
// received, stored, and some acting: a new name, a member disconnected, a factory reset), the status word,
// the intercom status it publishes (call, alarm, partyline users), its heap reports, and silences.
//
// A tool asks a device for its values again only when a flag bit in the low half of its running status word
// changes: bit 0 for the device's own values, bit s for member slot s of a wireless station. So whenever a
// polled value changes, the device toggles that bit while its state is running (0x0002).
//
// Received strings are printed one line each, the text as received: "GPS <id> <text>" and
// "IGPS <id> <index> <text>" (id as 0x%X); a line break in a text is written as the two characters \n
// (and a backslash as \\) so that a text never makes more than one line.

#include "tests/support/devsim/DevSimAnswers.h"
#include "tests/support/devsim/DevSimHeaps.h"
#include "tests/support/devsim/DevSimIntercomStatus.h"
#include "tests/support/devsim/DevSimSilence.h"

#include "protocol/CNMEngine.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace devsim
{
class Changes
{
public:
    static constexpr uint32_t GPSID_DeviceName = 0x8000001;
    static constexpr uint32_t GPSID_RLN_RestoreFactoryConfig = 0x8000101;
    static constexpr uint32_t GPSID_RLN_CurrentUser = 0x8000106;
    static constexpr uint32_t GPSID_RLN_DisconnectUser = 0x800010A;
    static constexpr uint32_t kRunning = 0x0002;
    /** What a device announces once back from the factory: the factory default configuration's system and hash. */
    static constexpr const char* kFactoryDefaultName = "factory default configuration";
    static constexpr uint32_t kFactoryDefaultHash = 0x589B7C48;

    struct Hooks
    {
        std::function<void()> dropHeldConfiguration; // forget the configuration a tool uploaded
    };

    /** Registers the intercom status descriptor with the engine; call before it connects. */
    Changes(CNM::Engine& engine, CNM::NetworkInterfaceList& interfaces, DevSimAnswers& answers, Hooks hooks);

    /** Prints the line of a string a tool wrote (index -1 for a plain one). */
    static void PrintReceived(uint32_t id, int index, const std::string& text);

    /** A string a tool wrote (network settings excepted): stored, acted on, the flag toggled. */
    void OnWrite(uint32_t id, int index, const std::string& text);

    /** The commands: a value changed on the device itself, always told through its flag. */
    void Set(uint32_t id, int index, const std::string& text);
    void SetStatusWord(uint32_t word);
    void SetCall(bool on) { SetCallMask(on ? 1 : 0); }
    void SetAlarm(bool on) { SetAlarmMask(on ? 1 : 0); }
    void SetCallMask(uint32_t mask) { m_IntercomStatus.SetWord(IntercomStatus::kCallWord, mask); }
    void SetAlarmMask(uint32_t mask) { m_IntercomStatus.SetWord(IntercomStatus::kAlarmWord, mask); }
    bool SetPartylineUsers(int partyline, uint32_t users)
    {
        return m_IntercomStatus.SetPartylineUsers(partyline, users);
    }
    /** Publishes count heap reports (0 stops them); the report descriptor is registered on first use. */
    void SetHeaps(int count);
    bool Silent(uint32_t ms) { return m_Silence.Start(ms); }

    /** From the restart, while the device is silent: a factory reset takes effect. */
    void OnRestart();

    /** Ends a silence; before the engine shuts down. */
    void Stop() { m_Silence.Stop(); }

private:
    /** True when the write toggled a flag. */
    bool _Apply(uint32_t id, int index, const std::string& text);
    void _ToggleFlag(int bit);

    CNM::Engine& m_Engine;
    DevSimAnswers& m_Answers;
    const Hooks m_Hooks;
    IntercomStatus m_IntercomStatus;
    Heaps m_Heaps;
    std::once_flag m_HeapsRegistered;
    Silence m_Silence;
    std::mutex m_Lock; // guards the status word's read-modify-write and m_FactoryReset
    bool m_FactoryReset = false;
};
} // namespace devsim

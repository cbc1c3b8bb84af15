#pragma once

// What a simulated device answers to general-purpose string queries: defaults per model code, overridden by
// the command line, and the texts a tool wrote since. One object per simulated device; engine threads query
// and write it, so it locks itself.

#include "protocol/CNMString.h"

#include <cstdint>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace devsim
{
class DevSimAnswers
{
public:
    /** Live values the defaults are built from: the address and mask the device is heard on. */
    struct Network
    {
        std::string address = "0.0.0.0", mask = "0.0.0.0";
    };

    /** index -1 for the plain strings. */
    using Key = std::pair<uint32_t, int>;

    DevSimAnswers(uint32_t modelCode, std::function<Network()> network);

    /** Overrides a default (command line); stored writes still replace it. */
    void Override(uint32_t id, int index, const std::string& text);

    /** The answer to a query; false when the device has none (the reply then carries an empty text). */
    bool Answer(uint32_t id, int index, CNM::String& text);

    /** A tool wrote a string: it is what the device answers from now on. */
    void Store(uint32_t id, int index, const CNM::String& text);

    /** Milliseconds since the device started, and the support data's up-time form of it. */
    uint64_t UpTimeMs() const;
    /** From the restart, before the device is back: its up time counts from now, in both answers. */
    void Restarted();
    static std::string FormatUpTime(uint64_t ms);

private:
    std::string _Default(uint32_t id, int index, bool& known) const;

    const uint32_t m_ModelCode;
    const std::function<Network()> m_Network;
    std::atomic<uint64_t> m_StartMs;
    std::mutex m_Lock;                  // guards m_Texts
    std::map<Key, std::string> m_Texts; // overrides and writes
};
} // namespace devsim

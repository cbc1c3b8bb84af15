#pragma once

#include <cstdint>
#include <memory>

namespace platform
{

/** A signal one thread gives and others wait for, auto-reset unless made manual-reset.
    A thread forcibly cancelled while it waits unwinds cleanly, releasing the event's own lock. */
class Event
{
public:
    explicit Event(bool manualReset);
    ~Event();

    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /** True when signalled before timeoutMs passed; an auto-reset event consumes the signal. */
    bool Wait(uint32_t timeoutMs);
    void Signal();
    void Reset() noexcept;

private:
    struct Native;
    std::unique_ptr<Native> m_pNative;
};

} // namespace platform

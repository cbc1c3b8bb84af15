#pragma once

#include "platform/Event.h"

#include <cstdint>

namespace CNM
{

/** A signal one thread gives and another waits for; auto-reset unless asked otherwise.
    A forced cancellation of a waiting thread unwinds cleanly. */
class WaitableEvent
{
public:
    explicit WaitableEvent(bool manualReset = false);
    virtual ~WaitableEvent();

    WaitableEvent(const WaitableEvent&) = delete;
    WaitableEvent& operator=(const WaitableEvent&) = delete;

    /** True when signalled before timeoutMs passed; an auto-reset event consumes the signal. */
    bool wait(uint32_t timeoutMs);
    void signal();
    void reset() { m_Event.Reset(); }

private:
    platform::Event m_Event;
};

} // namespace CNM

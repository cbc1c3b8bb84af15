/*
 * Forwards waiting and signalling to the platform event, which holds all of the state.
 */
#include "protocol/CNMWaitableEvent.h"

namespace CNM
{

WaitableEvent::WaitableEvent(bool manualReset) : m_Event(manualReset) {}

WaitableEvent::~WaitableEvent() = default;

bool WaitableEvent::wait(uint32_t timeoutMs)
{
    return m_Event.Wait(timeoutMs);
}

void WaitableEvent::signal()
{
    m_Event.Signal();
}

} // namespace CNM

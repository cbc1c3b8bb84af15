#pragma once

#include "foundation/ThrottledUpdater.h"
#include "widgets/base/EditionCallback.h"

/** The forwarder through which an editor or editor cell reports an edit to its EditionCallback: at once, or
    coalesced over 20 ms when throttled. The holder sets the three fields right after construction. A caller
    being destroyed never reports again. Message thread. */
class EditionCallbackCaller : public ThrottledUpdater
{
public:
    EditionCallbackCaller();
    ~EditionCallbackCaller() override;

    /** Reports one edit: through the throttle when m_Throttled, otherwise at once. */
    void Notify() { Notify(m_Throttled); }

    /** The same, for an owner that keeps the choice itself. */
    void Notify(bool throttled)
    {
        if (throttled)
            TriggerUpdate();
        else
            HandleThrottleUpdater();
    }

    void HandleThrottleUpdater() override;

    EditionCallback* m_Callback = nullptr;
    EditionCallbackSource* m_Source = nullptr;
    bool m_Throttled = false;

private:
    JUCE_DECLARE_NON_COPYABLE(EditionCallbackCaller)
};

#pragma once

#include <functional>

#include "foundation/ThrottledUpdater.h"

/** A throttled updater that calls a function. */
class ThrottledLambaCaller : public ThrottledUpdater
{
public:
    ThrottledLambaCaller(const juce::String& name, ThrottleTimeSpan span, std::function<void()> function);
    ~ThrottledLambaCaller() override;

    /** Calls the function; an empty function is skipped. */
    void HandleThrottleUpdater() override;

private:
    std::function<void()> m_Function;
};

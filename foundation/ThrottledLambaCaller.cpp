/*
 * Runs a stored function as the throttled update. The destructor calls _SetClosing before it
 * empties the function, which HandleThrottleUpdater tests before each call.
 */
#include "foundation/ThrottledLambaCaller.h"

ThrottledLambaCaller::ThrottledLambaCaller(const juce::String& name, ThrottleTimeSpan span,
                                           std::function<void()> function)
    : ThrottledUpdater(name, span), m_Function(std::move(function))
{
}

ThrottledLambaCaller::~ThrottledLambaCaller()
{
    _SetClosing();
    m_Function = nullptr;
}

void ThrottledLambaCaller::HandleThrottleUpdater()
{
    // An exception here would unwind through the message loop.
    if (m_Function)
        m_Function();
}

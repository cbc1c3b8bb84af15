#pragma once

#include <juce_core/juce_core.h>

/** The diagnostics record of the network model's events. So far it records nothing; the network model owns it
    from the start so that its place among the members, and so its life, is fixed. Message thread. */
class NetworkModelEventLog
{
public:
    NetworkModelEventLog() = default;

private:
    JUCE_DECLARE_NON_COPYABLE(NetworkModelEventLog)
};

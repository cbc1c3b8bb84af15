#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    Where the links of the HTML and markup viewers go. Their texts come from outside the program (help files,
    news), so only web and mail targets are handed to the system: other schemes and local paths are refused.
    Message thread only.
*/
class HTMLEditor_LinkOpener
{
public:
    /** True for an http, https or mailto target that is a well-formed address: something after the scheme,
        and no white space, control characters or the characters a command line would act on. */
    static bool IsAllowed(const juce::String& target);

    /** Opens an allowed target with the system's document handler; false (nothing done) for any other. */
    static bool Open(const juce::String& target);

    /** What Open hands allowed targets to; the default opens them with the system's document handler.
        Returns the handler it replaces. */
    using Handler = std::function<bool(const juce::String&)>;
    static Handler SetHandler(Handler handler);
};

#pragma once

#include <juce_core/juce_core.h>

/** Reads a JSON text that came from outside (a web-service reply, a device's report) into a juce::var, as
    juce::JSON::parse would, but without recursion: a container nested deeper than maxDepth stops the read, so
    that no text can exhaust the stack. Returns false only when the text nests too deeply; a text that is not
    JSON, or has trailing text after its value, gives a void value and true. Any thread. */
bool ParseJson(const juce::String& text, int maxDepth, juce::var& value);

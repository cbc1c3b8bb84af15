#pragma once

#include "foundation/KV_String.h"

/**
    The SDP description of a network audio stream, held as text. It compares,
    hashes and validates like a KV_String but is a kind of its own (type 1), so
    a KV_SDP never equals a KV_String with the same text.

    Message thread only.
*/
class KV_SDP : public KV_String
{
public:
    explicit KV_SDP(int id, const juce::String& text = {}) : KV_String(KV_TYPE_SDP, id, text) {}
};

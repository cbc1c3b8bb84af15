#pragma once

#include <juce_core/juce_core.h>

#include "foundation/KV_Base.h"

/**
    A text value of a configuration item (a name, a label). Changed through
    KV_Collection::Set so that the owning item hears of the change.

    Message thread only.
*/
class KV_String : public KV_Base
{
public:
    explicit KV_String(int id, const juce::String& text = {}) : KV_String(KV_TYPE_STRING, id, text) {}

    bool Compare(KV_Base* other) override;
    uint32_t GetValueHash() override;
    bool IsValid() override;

    /** The 31-based hash of a text's code points, reduced modulo 0x7FFFFFFF. */
    static uint32_t TextHash(const juce::String& text);

    juce::String m_sReserved; ///< kept for layout; unused
    juce::String m_sText;

protected:
    KV_String(int type, int id, const juce::String& text) : KV_Base(type, id), m_sText(text) {}
};

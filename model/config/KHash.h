#pragma once

#include <juce_core/juce_core.h>

class KV_Collection;

/**
    The hash convention of the configuration items: a seed that every element is mixed into, in
    wrapping unsigned 32-bit arithmetic. Texts enter by their code-point hash modulo 0x7FFFFFFF,
    flags as 0 or 1, and the n-th element of a list as the mixing step applied to the seed n.

    Item hashes feed the document hashes written into saved files, so they must never change.
*/
class KHash
{
public:
    KHash() = default;
    explicit KHash(juce::uint32 seed) noexcept : m_Seed(seed) {}

    /** seed XOR (value + 0x9E3779B9 + (seed << 6) + (seed >> 2)). */
    static juce::uint32 Mix(juce::uint32 seed, juce::uint32 value) noexcept
    {
        return seed ^ (value + 0x9E3779B9u + (seed << 6) + (seed >> 2));
    }

    /** The code-point hash of a text (31 * h + c), modulo 0x7FFFFFFF; 0 for an empty text. */
    static juce::uint32 Text(const juce::String& text) noexcept;

    /** The value of list element n: Mix (n, value). */
    static juce::uint32 Element(int n, juce::uint32 value) noexcept { return Mix((juce::uint32) n, value); }

    /** The hash of an item's typed values: from 0xA0B1C2D3, per value at position n its id, then
        Element (n, the value's own hash). */
    static juce::uint32 ValueCollection(const KV_Collection& values);

    KHash& AddInt(int value) noexcept { return AddRaw((juce::uint32) value); }
    KHash& AddFlag(bool value) noexcept { return AddRaw(value ? 1u : 0u); }
    KHash& AddText(const juce::String& text) noexcept { return AddRaw(Text(text)); }
    KHash& AddRaw(juce::uint32 value) noexcept
    {
        m_Seed = Mix(m_Seed, value);
        return *this;
    }
    KHash& AddElement(int n, juce::uint32 value) noexcept { return AddRaw(Element(n, value)); }
    KHash& AddTextElement(int n, const juce::String& text) noexcept { return AddElement(n, Text(text)); }

    /** Each text of a list as list element n. */
    KHash& AddTextList(const juce::StringArray& texts) noexcept
    {
        for (int n = 0; n < texts.size(); ++n)
            AddTextElement(n, texts[n]);
        return *this;
    }

    juce::uint32 Get() const noexcept { return m_Seed; }

private:
    juce::uint32 m_Seed = 0;
};

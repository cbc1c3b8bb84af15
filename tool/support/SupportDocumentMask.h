#pragma once

#include <juce_core/juce_core.h>

/** The support bundle's copy of the open configuration without its secrets: the wireless users' password hashes
    become empty texts and the roles' front-panel PINs -1 (no PIN); every other byte stays as the document wrote
    it. The bundle leaves the user's hands, the secrets have no part in a diagnosis. Any thread. */
class SupportDocumentMask
{
public:
    static const char* const PasswordHashKey;
    static const char* const PinKey;
    static constexpr int MaskedPin = -1;

    /** Masks the document text in place; a zero byte at its end stays. False, with the block emptied, when the
        text does not parse: then the bundle holds no configuration rather than one with its secrets. */
    static bool Apply(juce::MemoryBlock& json);
};

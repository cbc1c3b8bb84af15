#pragma once

#include <juce_core/juce_core.h>

#include "protocol/CNMInstanceID.h"

/** The text a device drag carries from a dragged tile to a system card: the physical-network signature of
    the card the devices come from and their instance ids, as "REMOTEAPP#PNWS#<signature>#IDS#<id>,<id>…".
    The one writer and the one reader of that format. Plain value, any thread. */
class PGO2_DragDescription
{
public:
    juce::int64 m_Signature = 0;
    juce::Array<CNM::InstanceID> m_InstanceIDs;

    /** The description of a drag of these devices from a card of that physical network. */
    static juce::String Write(juce::int64 signature, const juce::Array<CNM::InstanceID>& ids);

    /** Reads a description; false when fields 1, 2 and 4 are not exactly "REMOTEAPP", "PNWS" and "IDS".
        An id that is not 32 lower-case hexadecimal digits reads as the all-zero id, which names no device. */
    static bool Read(const juce::String& text, PGO2_DragDescription& result);

    /** 32 lower-case hexadecimal digits, two per byte in stored order. */
    static juce::String IdToText(const CNM::InstanceID& id);
    static CNM::InstanceID IdFromText(const juce::String& text);
};

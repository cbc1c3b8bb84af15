#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** Readable names of the protocol's message types ("MT_…") and of the general-purpose string ids ("GPSID_…")
    for log lines and the diagnostics window. One instance, created and destroyed by the network model; the
    maps never change after construction, so any thread may read them without a lock. */
class CNMMsgLookup
{
public:
    using NameMap = std::map<int, juce::String>;

    CNMMsgLookup();
    ~CNMMsgLookup();

    /** The message-type names of the instance, or an empty map without one. */
    static const NameMap& GetMsgLookupTable();

    /** The name of a message type word (flags above the low 12 bits ignored); empty when unknown. */
    static juce::String GetMsgTypeName(int typeWord);

    /** The name of a general-purpose string id (compared in full); empty when unknown. */
    static juce::String GetGeneralPurposeStringName(int stringId);

    static CNMMsgLookup* m_pInstance;

private:
    NameMap m_MsgTypeNames;
    NameMap m_StringIdNames;

    JUCE_DECLARE_NON_COPYABLE(CNMMsgLookup)
};

#pragma once

#include "model/config/KDataListBaseItem.h"
#include "model/config/KDataTypes.h"

/** A partyline channel: the asset that keys, interfaces and patches talk and listen on. */
class KPartyline : public KDataListBaseItem
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KPartyline>;

    KPartyline(KConfigDocument* document, const juce::String& internalName)
        : KDataListBaseItem(document, DT_Channel, internalName)
    {
    }

    void FindUsage(int, const juce::String&, juce::StringArray&) override {}
    void AssetDeleted(int, const juce::String&) override {}
    juce::uint32 GetHash() override;
    bool CompareDLBICustomContent(KDataListBaseItem* other) override;

    juce::String m_MulticastAddress; ///< dotted IPv4 text
};

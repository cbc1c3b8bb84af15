#pragma once

#include "model/config/KDataListBaseItem.h"
#include "model/config/KDataTypes.h"

/** A public-address channel: an AES67 stream of the system that keys and outputs address. */
class KPublicAddress : public KDataListBaseItem
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KPublicAddress>;

    KPublicAddress(KConfigDocument* document, const juce::String& internalName)
        : KDataListBaseItem(document, DT_PublicAddress, internalName)
    {
    }

    void FindUsage(int, const juce::String&, juce::StringArray&) override {}
    void AssetDeleted(int, const juce::String&) override {}
    juce::uint32 GetHash() override;
    bool CompareDLBICustomContent(KDataListBaseItem* other) override;

    juce::String m_MulticastAddress; ///< dotted IPv4 text
    juce::String m_SDP;              ///< the stream's complete SDP text
    juce::String m_StreamName;
};

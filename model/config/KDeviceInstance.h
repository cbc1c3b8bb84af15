#pragma once

#include "model/config/KDataListBaseItem.h"
#include "model/config/KDataTypes.h"

/**
    A device that received a manually assigned address. The address is held as the IPv4 value of the
    address editors holds it: an address kind and the four decimal field texts, most significant first.
*/
class KDeviceInstance : public KDataListBaseItem
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KDeviceInstance>;

    KDeviceInstance (KConfigDocument* document, const juce::String& internalName)
        : KDataListBaseItem (document, DT_DeviceInstance, internalName)
    {
    }

    void FindUsage (int, const juce::String&, juce::StringArray&) override {}
    void AssetDeleted (int, const juce::String&) override {}
    juce::uint32 GetHash() override;

    /** Equal field texts; the address kind does not count. */
    bool CompareDLBICustomContent (KDataListBaseItem* other) override;

    int m_AddressKind = 0;
    juce::StringArray m_AddressFields { "0", "0", "0", "0" };
};

#pragma once

#include "model/config/KDataListBaseItem.h"
#include "model/config/KDataTypes.h"
#include "foundation/KIP.h"

/**
    A device that received a manually assigned address, held as the address editors' IPv4 value.
*/
class KDeviceInstance : public KDataListBaseItem
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KDeviceInstance>;

    KDeviceInstance(KConfigDocument* document, const juce::String& internalName)
        : KDataListBaseItem(document, DT_DeviceInstance, internalName)
    {
        m_Address.SetFromIP32(0);
    }

    void FindUsage(int, const juce::String&, juce::StringArray&) override {}
    void AssetDeleted(int, const juce::String&) override {}
    juce::uint32 GetHash() override;

    /** Equal field texts; the address kind does not count. */
    bool CompareDLBICustomContent(KDataListBaseItem* other) override;

    KIP m_Address { KIP::Kind_Plain };
};

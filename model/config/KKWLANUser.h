#pragma once

#include "model/config/KDataListBaseItem.h"
#include "model/config/KDataTypes.h"

/** A user of the wireless client: the login name is the internal name, the password hash a value. */
class KKWLANUser : public KDataListBaseItem
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KKWLANUser>;

    enum ValueId
    {
        ValuePasswordHash = 0 ///< KV_String, hexadecimal text as the user editor stores it
    };

    KKWLANUser(KConfigDocument* document, const juce::String& internalName);

    void FindUsage(int, const juce::String&, juce::StringArray&) override {}
    void AssetDeleted(int, const juce::String&) override {}
    juce::uint32 GetHash() override;

    /** Every value equal to the other's value of the same id. */
    bool CompareDLBICustomContent(KDataListBaseItem* other) override;

    juce::String GetPasswordHash() const;
};

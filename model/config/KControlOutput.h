#pragma once

#include "model/config/KDataListBaseItem.h"
#include "model/config/KDataTypes.h"

/** A control output: a relay-like output that keys and GPIs switch, as push or toggle button. */
class KControlOutput : public KDataListBaseItem
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KControlOutput>;

    enum ControlOutputType
    {
        PushButton = 1,
        ToggleButton = 2
    };

    KControlOutput(KConfigDocument* document, const juce::String& internalName)
        : KDataListBaseItem(document, DT_Control, internalName)
    {
    }

    void FindUsage(int, const juce::String&, juce::StringArray&) override {}
    void AssetDeleted(int, const juce::String&) override {}
    juce::uint32 GetHash() override;
    bool CompareDLBICustomContent(KDataListBaseItem* other) override;

    int m_ControlOutputType = PushButton;
};

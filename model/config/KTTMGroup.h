#pragma once

#include "model/config/KDataListBaseItem.h"
#include "model/config/KDataTypes.h"

/** A talk-to-many group: one key talks to several partylines, or to all of them. */
class KTTMGroup : public KDataListBaseItem
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KTTMGroup>;

    KTTMGroup(KConfigDocument* document, const juce::String& internalName)
        : KDataListBaseItem(document, DT_TTMGroup, internalName)
    {
    }

    /** Names the group, unless it talks to all partylines (then no single partyline matters). */
    void FindUsage(int dataType, const juce::String& internalName, juce::StringArray& usages) override;
    void AssetDeleted(int dataType, const juce::String& internalName) override;
    void ChangeInternalName(int dataType, const juce::String& oldName, const juce::String& newName) override;
    juce::uint32 GetHash() override;
    bool CompareDLBICustomContent(KDataListBaseItem* other) override;

    /** Takes the partyline out when it is listed (every occurrence), else appends it. */
    void Toggle(const juce::String& partylineName);

    bool m_TalkToAll = false;
    juce::StringArray m_Partylines;  ///< internal names, in order
    juce::String m_MulticastAddress; ///< dotted IPv4 text
};

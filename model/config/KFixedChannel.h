#pragma once

#include "model/config/KDataListBaseItem.h"
#include "model/config/KDataTypes.h"

/**
    The three system channels that every configuration holds exactly once (mic kill, system silent,
    system mute). They carry nothing but their name; two of one kind are always equal in content.
*/
class KFixedChannel : public KDataListBaseItem
{
public:
    void FindUsage(int, const juce::String&, juce::StringArray&) override {}
    void AssetDeleted(int, const juce::String&) override {}
    juce::uint32 GetHash() override;
    bool CompareDLBICustomContent(KDataListBaseItem*) override { return true; }

protected:
    using KDataListBaseItem::KDataListBaseItem;
};

/** Kills every microphone of the system. */
class KMicKill : public KFixedChannel
{
public:
    KMicKill(KConfigDocument* document, const juce::String& internalName)
        : KFixedChannel(document, DT_MicKill, internalName)
    {
    }
};

/** Silences the whole system. */
class KSystemSilent : public KFixedChannel
{
public:
    KSystemSilent(KConfigDocument* document, const juce::String& internalName)
        : KFixedChannel(document, DT_SystemSilent, internalName)
    {
    }
};

/** Mutes the whole system. */
class KSystemMute : public KFixedChannel
{
public:
    KSystemMute(KConfigDocument* document, const juce::String& internalName)
        : KFixedChannel(document, DT_SystemMute, internalName)
    {
    }
};

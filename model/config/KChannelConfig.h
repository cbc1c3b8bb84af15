#pragma once

#include <unordered_map>

#include "model/config/KConfigDocument.h"
#include "model/config/KDataTypes.h"

class DM_Channel;
class DM_KeySetConfig;

/** The names of the native channels that keys refer to, each made once: the keys of a decoded document share
    the text of a name instead of each holding a copy of it. Used while the native model it reads lives. */
class KChannelNames
{
public:
    const juce::String& NameOf(const DM_Channel& channel);

private:
    std::unordered_map<const DM_Channel*, juce::String> m_Names;
};

/**
    One key of a role's key set: its destination (an asset, a fixed system channel or another role),
    its talk mode and its audio options. Owned by its key set; refers to its destination by name only.
    Message thread only.
*/
class KChannelConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KChannelConfig>;

    /** Native key modes. */
    enum TalkMode
    {
        TalkPush = 0,
        TalkLatch = 1,
        TalkAuto = 2,
        TalkToggle = 3,
        TalkRoleChange = 4
    };

    explicit KChannelConfig(KConfigDocument* document) noexcept : m_pDocument(document) {}

    /** Writes the key into a native key: talk mode, then a channel configuration that points into the
        native model being built (a fast role switch gets a channel of its own). A control-output key
        takes the talk mode of its control output's type afterwards. */
    void To_DM_KeySetConfig(DM_KeySetConfig& key);

    /** Reads the key back from a native key; the channel's name comes from names when given. */
    void From_DM_KeySetConfig(const DM_KeySetConfig& key, KChannelNames* names = nullptr);

    /** Chooses a new destination; the talk mode, talk-enabled and quiet flags take the values for a
        freshly chosen destination of that kind. Nothing happens when the destination is the same. */
    void SetChannelIdentity(int destinationType, const juce::String& destinationName);

    /** Brings the talk mode in line with the destination kind (no modification is signalled). */
    void _CheckTalkModeValue();

    void SetAltText(const juce::String& text);

    KConfigDocument* m_pDocument;
    int m_DestinationType = -1; ///< DataTypes value of the destination, -1 when none
    juce::String m_DestinationName;
    int m_TalkMode = TalkAuto;
    bool m_TalkEnabled = true;
    bool m_QuietMode = false;
    bool m_Isolate = false;
    bool m_IFB = true;
    bool m_CallButton = true;
    juce::String m_AltText; ///< label of a fast-role-switch key
    int m_RolePriority = 3; ///< the role copies its own priority here before it converts itself

private:
    void _MarkModified();

    JUCE_DECLARE_NON_COPYABLE(KChannelConfig)
};

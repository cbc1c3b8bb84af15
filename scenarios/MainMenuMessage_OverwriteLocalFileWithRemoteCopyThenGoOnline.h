#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks the main component to replace the open document by the devices' copy of the configuration with this
    hash and then show the online systems. Two pending requests for the same copy are one. */
class MainMenuMessage_OverwriteLocalFileWithRemoteCopyThenGoOnline : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x1003;

    explicit MainMenuMessage_OverwriteLocalFileWithRemoteCopyThenGoOnline(juce::uint32 configHash)
        : MessageBaseClass(0, TypeId, "MainMenuMessage_OverwriteLocalFileWithRemoteCopy"), m_ConfigHash(configHash)
    {
    }

    const juce::uint32 m_ConfigHash;

protected:
    bool _ComparePayload(MessageBaseClass* other) override
    {
        auto* same = dynamic_cast<MainMenuMessage_OverwriteLocalFileWithRemoteCopyThenGoOnline*>(other);
        return same != nullptr && same->m_ConfigHash == m_ConfigHash;
    }
    bool _GetPayloadHash(juce::uint64& hash) override
    {
        hash = m_ConfigHash;
        return true;
    }
};

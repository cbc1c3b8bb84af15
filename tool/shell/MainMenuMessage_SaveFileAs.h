#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks for the open document to be saved as the file of the full path. Requests for the same path (letters
    compared ignoring case) while one is pending are one. */
class MainMenuMessage_SaveFileAs : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x100f;

    explicit MainMenuMessage_SaveFileAs(const juce::String& fullPath)
        : MessageBaseClass(0, TypeId, "MainMenuMessage_SaveFileAs"), m_FullPath(fullPath)
    {
    }

    const juce::String m_FullPath;

protected:
    bool _ComparePayload(MessageBaseClass* other) override
    {
        auto* same = dynamic_cast<MainMenuMessage_SaveFileAs*>(other);
        return same != nullptr && same->m_FullPath.equalsIgnoreCase(m_FullPath);
    }
    bool _GetPayloadHash(juce::uint64& hash) override
    {
        hash = (juce::uint64) m_FullPath.toLowerCase().hashCode64();
        return true;
    }
};

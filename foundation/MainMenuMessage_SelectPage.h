#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks the main component to select a page (a `PageIDs` value; 6 is the online systems without the
    mandatory-firmware check). Requests for the same page while one is pending are one. */
class MainMenuMessage_SelectPage : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x1001;

    explicit MainMenuMessage_SelectPage(int pageId)
        : MessageBaseClass(0, TypeId, "MainMenuMessage_SelectPage"), m_PageID(pageId)
    {
    }

    const int m_PageID;

protected:
    bool _ComparePayload(MessageBaseClass* other) override
    {
        auto* same = dynamic_cast<MainMenuMessage_SelectPage*>(other);
        return same != nullptr && same->m_PageID == m_PageID;
    }
    bool _GetPayloadHash(juce::uint64& hash) override
    {
        hash = (juce::uint64)(juce::uint32) m_PageID;
        return true;
    }
};

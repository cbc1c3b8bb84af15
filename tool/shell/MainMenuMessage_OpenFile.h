#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks for a document file to be opened: its full path, whether it is a cached remote copy, and whether the
    device-selection page follows. Equal requests while one is pending are one. */
class MainMenuMessage_OpenFile : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x100b;

    MainMenuMessage_OpenFile(const juce::String& fullPath, bool remoteCopy, bool showSelectDevicesPage)
        : MessageBaseClass(0, TypeId, "MainMenuMessage_OpenFile"), m_FullPath(fullPath), m_RemoteCopy(remoteCopy),
          m_ShowSelectDevicesPage(showSelectDevicesPage)
    {
    }

    const juce::String m_FullPath;
    const bool m_RemoteCopy;
    const bool m_ShowSelectDevicesPage;

protected:
    bool _ComparePayload(MessageBaseClass* other) override
    {
        auto* same = dynamic_cast<MainMenuMessage_OpenFile*>(other);
        return same != nullptr && same->m_FullPath == m_FullPath && same->m_RemoteCopy == m_RemoteCopy
               && same->m_ShowSelectDevicesPage == m_ShowSelectDevicesPage;
    }
    bool _GetPayloadHash(juce::uint64& hash) override
    {
        hash = (juce::uint64) m_FullPath.hashCode64();
        return true;
    }
};

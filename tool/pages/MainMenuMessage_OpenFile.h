#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks for a document file to be opened: its full path, whether it is a cached remote copy, whether the
    device-selection page follows, and whether the user is asked first when the open document has unsaved
    changes. Equal requests while one is pending are one (paths compared ignoring case). */
class MainMenuMessage_OpenFile : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x100b;

    MainMenuMessage_OpenFile(const juce::String& fullPath, bool remoteCopy, bool showSelectDevicesPage,
                             bool askFirst = false)
        : MessageBaseClass(0, TypeId, "MainMenuMessage_OpenFile"), m_FullPath(fullPath), m_RemoteCopy(remoteCopy),
          m_ShowSelectDevicesPage(showSelectDevicesPage), m_AskFirst(askFirst)
    {
    }

    const juce::String m_FullPath;
    const bool m_RemoteCopy;
    const bool m_ShowSelectDevicesPage;
    /** Set by requests that do not come from the open-file popup (which asked already): the shell asks the
        data-loss question before it drops a modified document. */
    const bool m_AskFirst;

protected:
    bool _ComparePayload(MessageBaseClass* other) override
    {
        auto* same = dynamic_cast<MainMenuMessage_OpenFile*>(other);
        return same != nullptr && same->m_FullPath.equalsIgnoreCase(m_FullPath) && same->m_RemoteCopy == m_RemoteCopy
               && same->m_ShowSelectDevicesPage == m_ShowSelectDevicesPage && same->m_AskFirst == m_AskFirst;
    }
    bool _GetPayloadHash(juce::uint64& hash) override
    {
        hash = (juce::uint64) m_FullPath.toLowerCase().hashCode64();
        return true;
    }
};

#include "platform/MailComposer.h"

#include "platform/windows/MailtoAddress.h"
#include "platform/windows/WideText.h"

#include <thread>
#include <windows.h>

#include <mapi.h>
#include <shellapi.h>

namespace platform
{
namespace
{
/** Opens the mail program on a "mailto:" address: recipient, subject and body, no attachments. */
bool ComposeThroughMailto(const std::string& recipient, const std::string& subject, const std::string& body)
{
    const auto address = Widen(MakeMailtoAddress(recipient, subject, body));
    const auto result = ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

// The wide forms of the simple mail interface's records, which MinGW's header lacks: the narrow ones' layout.
struct MapiRecipDescW
{
    ULONG ulReserved;
    ULONG ulRecipClass;
    PWSTR lpszName;
    PWSTR lpszAddress;
    ULONG ulEIDSize;
    PVOID lpEntryID;
};

struct MapiFileDescW
{
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    PWSTR lpszPathName;
    PWSTR lpszFileName;
    PVOID lpFileType;
};

struct MapiMessageW
{
    ULONG ulReserved;
    PWSTR lpszSubject;
    PWSTR lpszNoteText;
    PWSTR lpszMessageType;
    PWSTR lpszDateReceived;
    PWSTR lpszConversationID;
    FLAGS flFlags;
    MapiRecipDescW* lpOriginator;
    ULONG nRecipCount;
    MapiRecipDescW* lpRecips;
    ULONG nFileCount;
    MapiFileDescW* lpFiles;
};

using SendMailW = ULONG(WINAPI*)(LHANDLE, ULONG_PTR, MapiMessageW*, FLAGS, ULONG);

/** The simple mail interface of the user's mail program, which alone carries attachments; null without one. */
SendMailW FindSendMail()
{
    const HMODULE mapi = LoadLibraryW(L"mapi32.dll");
    if (mapi == nullptr)
        return nullptr;
    return reinterpret_cast<SendMailW>(reinterpret_cast<void*>(GetProcAddress(mapi, "MAPISendMailW")));
}

/** Shows the message in the mail program's own window for the user to send; waits for that window. */
bool ComposeThroughMapi(SendMailW send, const std::wstring& recipient, const std::wstring& subject,
                        const std::wstring& body, const std::vector<std::wstring>& attachments)
{
    const std::wstring address = L"SMTP:" + recipient;
    MapiRecipDescW to {};
    to.ulRecipClass = MAPI_TO;
    to.lpszName = const_cast<PWSTR>(recipient.c_str());
    to.lpszAddress = const_cast<PWSTR>(address.c_str());
    std::vector<MapiFileDescW> files(attachments.size());
    for (std::size_t i = 0; i < attachments.size(); ++i)
    {
        files[i].nPosition = static_cast<ULONG>(-1);
        files[i].lpszPathName = const_cast<PWSTR>(attachments[i].c_str());
    }
    MapiMessageW message {};
    message.lpszSubject = const_cast<PWSTR>(subject.c_str());
    message.lpszNoteText = const_cast<PWSTR>(body.c_str());
    message.nRecipCount = 1;
    message.lpRecips = &to;
    message.nFileCount = static_cast<ULONG>(files.size());
    message.lpFiles = files.empty() ? nullptr : files.data();
    const ULONG result = send(0, 0, &message, MAPI_DIALOG | MAPI_LOGON_UI, 0);
    return result == SUCCESS_SUCCESS || result == MAPI_USER_ABORT;
}
} // namespace

bool ComposeMail(const std::string& recipient, const std::string& subject, const std::string& body,
                 const std::vector<std::string>& attachments)
{
    const SendMailW send = FindSendMail();
    if (send == nullptr)
        return ComposeThroughMailto(recipient, subject, body);

    // The mail program's window can stay open as long as the user writes: its call runs on a thread of its own.
    // Every text is handed over as a field of its own; a program that refuses still gets the message without
    // its attachments.
    std::vector<std::wstring> files;
    for (const auto& attachment : attachments)
        files.push_back(Widen(attachment));
    std::thread([send, recipient, subject, body, files] {
        if (! ComposeThroughMapi(send, Widen(recipient), Widen(subject), Widen(body), files))
            ComposeThroughMailto(recipient, subject, body);
    }).detach();
    return true;
}

} // namespace platform

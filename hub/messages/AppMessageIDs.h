#pragma once

#include "foundation/MessageBaseClass.h"

/** The hub's bus ids; the tray is their one receiver. */
enum AppMessageIDs : int
{
    AMID_ShowNews = 0,
    AMID_ShowApps = 0x1000,
    AMID_ShowFirmware = 0x1001,
    AMID_ShowSupportForm = 0x1002,
    AMID_ShowNotificationDotOnSystrayIcon = 0x1003,
    AMID_ServerSync_CriticalError = 0x1004,
    AMID_ServerSync_DownloadFailed = 0x1005,
    AMID_ServerSync_NewStuffDownloaded = 0x1006,
    AMID_ServerSync_Progress = 0x1007,
    AMID_ReleaseNote_LaunchApp = 0xF000,
    AMID_ReleaseNote_InstallApp = 0xF001,
};

/** A hub message without payload: one of a type is pending at most. */
class HubMessage : public MessageBaseClass
{
public:
    HubMessage(int category, int typeId, const char* name) : MessageBaseClass(category, typeId, name) {}
};

/** Shows the hub window on the NEWS (0), APPS (0x1000) or FIRMWARE (0x1001) tab. */
class Msg_ShowTab : public HubMessage
{
public:
    explicit Msg_ShowTab(int typeId) : HubMessage(0, typeId, "ShowTab") {}
};

class Msg_ShowSupportForm : public HubMessage
{
public:
    Msg_ShowSupportForm() : HubMessage(0, AMID_ShowSupportForm, "ShowSupportForm") {}
};

class Msg_ShowNotificationDot : public HubMessage
{
public:
    Msg_ShowNotificationDot() : HubMessage(0, AMID_ShowNotificationDotOnSystrayIcon, "ShowNotificationDotOnSystrayIcon")
    {
    }
};

class Msg_ServerSync_CriticalError : public HubMessage
{
public:
    Msg_ServerSync_CriticalError() : HubMessage(1, AMID_ServerSync_CriticalError, "SSM_CriticalError") {}
};

class Msg_ServerSync_DownloadFailed : public HubMessage
{
public:
    Msg_ServerSync_DownloadFailed() : HubMessage(1, AMID_ServerSync_DownloadFailed, "SSM_DownloadFailed") {}
};

/** A pass replaced files: 1 a news or release-note text, 2 an installer, 4 a firmware image, 8 the help file. */
class Msg_ServerSync_NewStuffDownloaded : public MessageBaseClass
{
public:
    explicit Msg_ServerSync_NewStuffDownloaded(int mask);
    juce::String GetDescription() override;

    const int m_Mask;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

/** A pass's progress: percent 0 to 100 with a text, or -1 when the pass is over. */
class Msg_ServerSync_Progress : public MessageBaseClass
{
public:
    Msg_ServerSync_Progress(int percent, const juce::String& text);
    juce::String GetDescription() override;

    const int m_Percent;
    const juce::String m_Text;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

/** A release note's button: open the installed program (0xF000) or the downloaded installer (0xF001) of the
    content cache's item. */
class Msg_ReleaseNote : public MessageBaseClass
{
public:
    Msg_ReleaseNote(int typeId, int itemId);
    /** The name, a blank and the item id. */
    juce::String GetDescription() override;

    const int m_ItemId;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

class Msg_ReleaseNote_LaunchApp : public Msg_ReleaseNote
{
public:
    explicit Msg_ReleaseNote_LaunchApp(int itemId) : Msg_ReleaseNote(AMID_ReleaseNote_LaunchApp, itemId) {}
};

class Msg_ReleaseNote_InstallApp : public Msg_ReleaseNote
{
public:
    explicit Msg_ReleaseNote_InstallApp(int itemId) : Msg_ReleaseNote(AMID_ReleaseNote_InstallApp, itemId) {}
};

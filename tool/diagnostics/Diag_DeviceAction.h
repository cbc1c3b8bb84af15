#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

#include "foundation/MessageHandler.h"
#include "network/NetworkModelDevice.h"
#include "protocol/CNMCriticalSection.h"
#include "protocol/CNMRemoteApp.h"
#include "tool/diagnostics/Diag_Base.h"

/** "Device Actions": single requests sent to one chosen device (versions, reset, general-purpose strings, plain
    or indexed) and its answers, each line with the time since the last Send. The engine calls the listener
    operations on its threads holding the application's listener lock; they take the device lock, so the
    message thread never calls the engine while it holds that lock. Requests that change the device are
    confirmed first. */
class Diag_DeviceAction : public Diag_Base,
                          public juce::ComboBox::Listener,
                          public juce::Button::Listener,
                          public MessageHandler,
                          public juce::Timer,
                          public CNM::RemoteAppListener
{
public:
    /** The answer lines, newest last; written from any thread, shown on the message thread. */
    class ReplyLog : public juce::ListBox, public juce::ListBoxModel, public juce::AsyncUpdater
    {
    public:
        static constexpr int MaxLines = 1000;

        ReplyLog();
        ~ReplyLog() override;

        /** Appends a line, dropping the oldest beyond MaxLines; any thread. */
        void Add(const juce::String& text);
        void Clear();
        juce::StringArray GetLines() const;

        int getNumRows() override;
        void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
        void handleAsyncUpdate() override;

    private:
        mutable CNM::CriticalSection m_LogLock; // guards m_Lines
        juce::StringArray m_Lines;
    };

    enum Command
    {
        Cmd_GetVersions = 1,
        Cmd_Reset,
        Cmd_SendGPS,
        Cmd_QueryGPS,
        Cmd_SendIndexedGPS,
        Cmd_QueryIndexedGPS
    };

    static constexpr int ReplyTimeoutMs = 2000;

    Diag_DeviceAction();
    ~Diag_DeviceAction() override;

    void StartMonitoring() override;
    void StopMonitoring() override;

    void comboBoxChanged(juce::ComboBox* box) override;
    void buttonClicked(juce::Button* button) override;
    void timerCallback() override;
    void resized() override;

    void RemoteApp_OnVersionInfoReply(CNM::RemoteApp* app, CNM::MsgVersionInfoReply* msg) override;
    void RemoteApp_OnGeneralPurposeStringReply(CNM::RemoteApp* app, CNM::MsgGeneralPurposeStringReply* msg) override;
    void RemoteApp_OnIndexedGeneralPurposeStringReply(CNM::RemoteApp* app,
                                                      CNM::MsgIndexedGeneralPurposeStringReply* msg) override;
    void RemoteApp_OnPresenceStatusChanged(CNM::RemoteApp* app, CNM::RemoteAppPresenceStatus status) override;

    /** The hint shown above the payload editor for a general-purpose-string id. */
    static juce::String HintFor(int stringId);
    /** Whether a network-settings payload is "0" or "1" and three addresses. */
    static bool IsValidNetworkSettings(const juce::String& payload);
    /** The text of a presence status, empty for an unknown value. */
    static juce::String PresenceStatusName(int status);

    // For tests and the tab's owner.
    juce::ComboBox& GetDeviceChooser() noexcept { return m_DeviceChooser; }
    juce::ComboBox& GetCommandChooser() noexcept { return m_CommandChooser; }
    juce::ComboBox& GetSendIdList() noexcept { return m_SendIdList; }
    juce::ComboBox& GetQueryIdList() noexcept { return m_QueryIdList; }
    juce::ComboBox& GetIndexedSendIdList() noexcept { return m_IndexedSendIdList; }
    juce::ComboBox& GetIndexedQueryIdList() noexcept { return m_IndexedQueryIdList; }
    juce::ComboBox& GetMemberChooser() noexcept { return m_MemberChooser; }
    juce::TextEditor& GetPayloadEditor() noexcept { return m_PayloadEditor; }
    juce::Label& GetHintLabel() noexcept { return m_HintLabel; }
    juce::TextButton& GetSendButton() noexcept { return m_SendButton; }
    juce::TextButton& GetRefreshButton() noexcept { return m_RefreshButton; }
    ReplyLog& GetReplyLog() noexcept { return m_ReplyLog; }
    NetworkModelDevice::Ptr GetSelectedDevice() const;
    /** The text of the last confirmation asked. */
    const juce::String& GetLastQuestion() const noexcept { return m_LastQuestion; }

private:
    /** What one press of Send sends, fixed when it is pressed (a confirmation may come later). */
    struct Request
    {
        NetworkModelDevice::Ptr device;
        int command = 0;
        int stringId = 0;
        int index = 0;
        juce::String payload;
    };

    void _UpdateDeviceList();
    void _OnDeviceChosen();
    void _OnCommandChosen();
    void _UpdateHint();
    void _UpdateSendButton();
    juce::ComboBox* _ShownIdList();
    /** Checks and confirms the request of the panel's controls, then sends it. */
    void _SendCommand();
    /** The question to ask before the request, empty when it needs none. */
    static juce::String _ConfirmationFor(const Request& request);
    void _Send(const Request& request);
    void _LogResponse(CNM::RemoteApp* app, const juce::String& text);

    juce::Label m_DeviceLabel, m_CommandLabel, m_SendIdLabel, m_QueryIdLabel, m_IndexedSendIdLabel,
        m_IndexedQueryIdLabel, m_MemberLabel, m_HintLabel;
    juce::ComboBox m_DeviceChooser, m_CommandChooser, m_SendIdList, m_QueryIdList, m_IndexedSendIdList,
        m_IndexedQueryIdList, m_MemberChooser;
    juce::TextButton m_RefreshButton, m_SendButton;
    juce::TextEditor m_PayloadEditor;
    ReplyLog m_ReplyLog;

    mutable CNM::CriticalSection m_DeviceLock; // guards m_Devices, m_pSelectedDevice and m_SendTime
    juce::ReferenceCountedArray<NetworkModelDevice> m_Devices;
    NetworkModelDevice::Ptr m_pSelectedDevice;
    juce::int64 m_SendTime = 0;
    juce::String m_LastQuestion;
    // Set when a request that expects an answer is sent; the first answer or the timeout clears it, so that
    // engine threads never touch the timer.
    std::atomic<bool> m_AwaitingReply { false };

    JUCE_DECLARE_NON_COPYABLE(Diag_DeviceAction)
};

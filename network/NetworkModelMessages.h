#pragma once

#include "foundation/MessageBaseClass.h"
#include "network/NetworkModelDevice.h"
#include "network/NetworkModelMessageTypes.h"

/** The model events the network model and its engine bridge post on the bus (0x4001-0x4012). Each owns its
    payload; a device it names is held by reference until the message is gone. Any thread may create and post
    them; descriptions may be built on any thread while the message exists. */

/** The engine connected. */
class NetworkModelMessages_OnConnect : public MessageBaseClass
{
public:
    NetworkModelMessages_OnConnect()
        : MessageBaseClass(NetworkModelMessageTypes::CategoryConnection, NetworkModelMessageTypes::OnConnect,
                           "NetworkModelMessages_OnConnect")
    {
    }
};

/** The engine has been connected for 2001 ms; posted once per connection. */
class NetworkModelMessages_OnUpAndRunning : public MessageBaseClass
{
public:
    NetworkModelMessages_OnUpAndRunning()
        : MessageBaseClass(NetworkModelMessageTypes::CategoryConnection, NetworkModelMessageTypes::OnUpAndRunning,
                           "NetworkModelMessages_OnUpAndRunning")
    {
    }
};

/** The engine disconnected. */
class NetworkModelMessages_OnDisconnect : public MessageBaseClass
{
public:
    NetworkModelMessages_OnDisconnect()
        : MessageBaseClass(NetworkModelMessageTypes::CategoryConnection, NetworkModelMessageTypes::OnDisconnect,
                           "NetworkModelMessages_OnDisconnect")
    {
    }
};

/** The grouping of adapters and devices into physical networks changed. */
class NetworkModelMessages_OnNetworkTopologyChange : public MessageBaseClass
{
public:
    NetworkModelMessages_OnNetworkTopologyChange()
        : MessageBaseClass(NetworkModelMessageTypes::CategoryPresence,
                           NetworkModelMessageTypes::OnNetworkTopologyChange,
                           "NetworkModelMessages_OnNetworkTopologyChange")
    {
    }
};

/** The first online device of a type code (77, 78, 79, 80, 84, or 0 for any other) or the last one went. */
class NetworkModelMessages_DeviceTypeEvent : public MessageBaseClass
{
public:
    juce::String GetDescription() override;

    const int m_DeviceType;

protected:
    NetworkModelMessages_DeviceTypeEvent(int typeId, const char* name, int deviceType)
        : MessageBaseClass(NetworkModelMessageTypes::CategoryDeviceTypes, typeId, name), m_DeviceType(deviceType)
    {
    }

    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

class NetworkModelMessages_OnNewDeviceType : public NetworkModelMessages_DeviceTypeEvent
{
public:
    explicit NetworkModelMessages_OnNewDeviceType(int deviceType)
        : NetworkModelMessages_DeviceTypeEvent(NetworkModelMessageTypes::OnNewDeviceType,
                                               "NetworkModelMessages_OnNewDeviceType", deviceType)
    {
    }
};

class NetworkModelMessages_OnDeviceTypeLost : public NetworkModelMessages_DeviceTypeEvent
{
public:
    explicit NetworkModelMessages_OnDeviceTypeLost(int deviceType)
        : NetworkModelMessages_DeviceTypeEvent(NetworkModelMessageTypes::OnDeviceTypeLost,
                                               "NetworkModelMessages_OnDeviceTypeLost", deviceType)
    {
    }
};

/** A device's presence status became present, absent or dead. */
class NetworkModelMessages_OnRemoteAppPresenceStatusChange : public MessageBaseClass
{
public:
    explicit NetworkModelMessages_OnRemoteAppPresenceStatusChange(NetworkModelDevice::Ptr device);
    juce::String GetDescription() override;

    const NetworkModelDevice::Ptr m_pDevice;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

/** Something about a device changed; while one is pending for a device, further ones for it are dropped. */
class NetworkModelMessages_OnDeviceStatusChange : public MessageBaseClass
{
public:
    enum Kind
    {
        CNMStatusChange = 0,
        NetworkSettings = 1,
        InterconnectState = 2,
        SupportData = 3,
        Presence = 4
    };

    NetworkModelMessages_OnDeviceStatusChange(NetworkModelDevice::Ptr device, int kind, juce::uint32 mask);
    juce::String GetDescription() override;

    /** The kind's name; empty for an unknown kind. */
    static juce::String GetKindName(int kind);

    const NetworkModelDevice::Ptr m_pDevice;
    const int m_Kind;
    const juce::uint32 m_Mask;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

/** Another tool instance claimed control of the open system. */
class NetworkModelMessages_OnRemoteTakeOver : public MessageBaseClass
{
public:
    NetworkModelMessages_OnRemoteTakeOver(const juce::String& first, const juce::String& second);
    juce::String GetDescription() override;

    const juce::String m_First, m_Second;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

/** An engine download finished. */
class NetworkModelMessages_OnFileDownloaded : public MessageBaseClass
{
public:
    NetworkModelMessages_OnFileDownloaded(const juce::String& path, bool success);
    juce::String GetDescription() override;

    const juce::String m_Path;
    const bool m_Success;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

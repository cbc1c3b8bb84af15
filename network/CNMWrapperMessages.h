/*
 * Each message type fixes its category, type id and name in its constructor and keeps its payload
 * in const fields, so a message does not change once it is built. Messages about a remote
 * application share one base, messages with one or two 32-bit values share another, and the rest
 * derive from MessageBaseClass directly. A class that adds payload fields overrides both
 * _ComparePayload and _GetPayloadHash; one that adds none inherits the pair from its base. A new
 * field therefore needs a decision in both methods.
 */
#pragma once

#include <juce_core/juce_core.h>

#include "foundation/MessageBaseClass.h"
#include "network/NetworkModelMessageTypes.h"
#include "protocol/CNMInstanceID.h"
#include "protocol/CNMRemoteApp.h"

/** The bus messages the engine bridge posts for the engine's callbacks (0x3000-0x300e). They are created on
    engine threads and read on the message thread, so each owns copies of its texts and bytes and holds its
    remote application by reference. */

/** Base of the messages about one remote application: equal when they name the same application object. */
class CNMRemoteAppMessage : public MessageBaseClass
{
public:
    using AppPtr = CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>;

    /** The name, " ", the application's instance name (empty without an application). */
    juce::String GetDescription() override;

    /* The reference keeps the application alive while the message waits, so its address cannot be
       reused by another object and comparing addresses is sound. The const fixes which application
       is meant, not the state of that application. */
    const AppPtr m_pRemoteApp;

protected:
    /* Protected, because a derived class has to supply the type id and the name. The pointer is
       taken by value and moved on, so the message ends up with its own reference. */
    CNMRemoteAppMessage(int category, int typeId, const char* name, AppPtr app)
        : MessageBaseClass(category, typeId, name), m_pRemoteApp(std::move(app))
    {
    }

    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

/* Adds no payload of its own, so two messages for the same application object have equal payloads. */
class CNMNewRemoteApp : public CNMRemoteAppMessage
{
public:
    explicit CNMNewRemoteApp(AppPtr app)
        : CNMRemoteAppMessage(NetworkModelMessageTypes::CategoryRemoteApps, NetworkModelMessageTypes::CNMNewRemoteApp,
                              "CNMNewRemoteApp", std::move(app))
    {
    }
};

/* Has the same payload as CNMNewRemoteApp and differs from it by type id and name. The reference
   it holds lets a handler still read the identity of the lost application. */
class CNMRemoteAppLost : public CNMRemoteAppMessage
{
public:
    explicit CNMRemoteAppLost(AppPtr app)
        : CNMRemoteAppMessage(NetworkModelMessageTypes::CategoryRemoteApps, NetworkModelMessageTypes::CNMRemoteAppLost,
                              "CNMRemoteAppLost", std::move(app))
    {
    }
};

/* The same application with a different mask is a different payload, so masks 1 and 2 for one
   application do not count as duplicates. */
class CNMRemoteAppPresenceConfirmation : public CNMRemoteAppMessage
{
public:
    CNMRemoteAppPresenceConfirmation(AppPtr app, int changeMask)
        : CNMRemoteAppMessage(NetworkModelMessageTypes::CategoryNetworkSpy,
                              NetworkModelMessageTypes::CNMRemoteAppPresenceConfirmation,
                              "CNMRemoteAppPresenceConfirmation", std::move(app)),
          m_ChangeMask(changeMask)
    {
    }

    /* Compared as a whole number: mask 1 and mask 3 differ although they share a bit. */
    const int m_ChangeMask;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

/* Extends the base comparison with the status, so two different states of one application remain
   two messages. */
class CNMRemoteAppPresenceStatus : public CNMRemoteAppMessage
{
public:
    CNMRemoteAppPresenceStatus(AppPtr app, CNM::RemoteAppPresenceStatus status)
        : CNMRemoteAppMessage(NetworkModelMessageTypes::CategoryEngineStatus,
                              NetworkModelMessageTypes::CNMRemoteAppPresenceStatus, "CNMRemoteAppPresenceStatus",
                              std::move(app)),
          m_Status(status)
    {
    }

    const CNM::RemoteAppPresenceStatus m_Status;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

/** A test message from another instance. */
class CNMTestMessage : public MessageBaseClass
{
public:
    /* The sender id is copied into the message, so the caller's object may go as soon as the
       constructor returns. */
    CNMTestMessage(const CNM::InstanceID& sender, juce::uint32 first, juce::uint32 second)
        : MessageBaseClass(NetworkModelMessageTypes::CategoryTest, NetworkModelMessageTypes::CNMTestMessage,
                           "CNMTestMessage"),
          m_Sender(sender), m_First(first), m_Second(second)
    {
    }

    juce::String GetDescription() override;

    const CNM::InstanceID m_Sender;
    /* Both values take part in the comparison and the hash, but the description shows the sender
       alone. */
    const juce::uint32 m_First, m_Second;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

/** A discovery record of an admitted instance, per receiving interface. */
class CNMDiscovery : public MessageBaseClass
{
public:
    /* Takes its own copies of the id and both texts. The sender and the interface name identify
       the record, the other two arguments merely accompany it. */
    CNMDiscovery(const CNM::InstanceID& sender, const juce::String& interfaceName, const juce::String& instanceName,
                 bool repeated)
        : MessageBaseClass(NetworkModelMessageTypes::CategoryNetworkSpy, NetworkModelMessageTypes::CNMDiscovery,
                           "CNMDiscovery"),
          m_Sender(sender), m_InterfaceName(interfaceName), m_InstanceName(instanceName), m_Repeated(repeated)
    {
    }

    juce::String GetDescription() override;

    const CNM::InstanceID m_Sender;
    /* One instance heard on two interfaces gives two different messages, since the interface name
       is compared. The instance name is for the description. */
    const juce::String m_InterfaceName, m_InstanceName;
    /* Not compared: a repeated record equals a first one from the same sender on the same
       interface, so a reader must not expect to see both. */
    const bool m_Repeated;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

/** The monitoring descriptor of an instance's discovery record, copied. */
class CNMDescriptor : public MessageBaseClass
{
public:
    /* The block copies `size` bytes out of `data`, so the engine's buffer is needed during the
       call alone. A size of 0 gives an empty block; otherwise `data` must point to at least that
       many bytes. */
    CNMDescriptor(const juce::String& instanceName, const CNM::InstanceID& sender, const juce::String& descriptorName,
                  const void* data, size_t size)
        : MessageBaseClass(NetworkModelMessageTypes::CategoryNetworkSpy, NetworkModelMessageTypes::CNMDescriptor,
                           "CNMDescriptor"),
          m_InstanceName(instanceName), m_Sender(sender), m_DescriptorName(descriptorName), m_Data(data, size)
    {
    }

    juce::String GetDescription() override;

    /* Shown in the description but not compared, so a renamed instance with an unchanged
       descriptor gives an equal payload. */
    const juce::String m_InstanceName;
    const CNM::InstanceID m_Sender;
    const juce::String m_DescriptorName;
    /* Compared byte for byte, while the hash takes in just its size: two 64-byte descriptors with
       different content may hash alike, and the comparison then tells them apart. */
    const juce::MemoryBlock m_Data;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

/** Base of the intercom-system status messages: one or two 32-bit values, equal when the values are. */
class CNMRLNValueMessage : public MessageBaseClass
{
public:
    /* The meaning of the two values depends on the derived class; those that carry a single value
       leave m_Second at 0. */
    const juce::uint32 m_Value, m_Second;

protected:
    /* Puts the whole family into the engine status category. With `second` left at its default,
       two messages of a single-value class are equal exactly when m_Value is. */
    CNMRLNValueMessage(int typeId, const char* name, juce::uint32 value, juce::uint32 second = 0)
        : MessageBaseClass(NetworkModelMessageTypes::CategoryEngineStatus, typeId, name), m_Value(value),
          m_Second(second)
    {
    }

    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

/** A partyline's member count changed: m_Value is the partyline index, m_Second the new count. */
class CNMRLNUsedPartylineChange : public CNMRLNValueMessage
{
public:
    /* The arguments go to the base in this order: index 3 with 5 members becomes m_Value 3 and
       m_Second 5. A later change of the same partyline to 6 members is a different payload, so
       both are kept apart. */
    CNMRLNUsedPartylineChange(juce::uint32 index, juce::uint32 value)
        : CNMRLNValueMessage(NetworkModelMessageTypes::CNMRLNUsedPartylineChange, "CNMRLNUsedPartylineChange", index,
                             value)
    {
    }
};

/* This class and the value messages after it supply just a type id and a name. The number given to
   the constructor is found unchanged in m_Value. */
class CNMRLNCallStatusChange : public CNMRLNValueMessage
{
public:
    explicit CNMRLNCallStatusChange(juce::uint32 value)
        : CNMRLNValueMessage(NetworkModelMessageTypes::CNMRLNCallStatusChange, "CNMRLNCallStatusChange", value)
    {
    }
};

class CNMRLNAlarmStatusChange : public CNMRLNValueMessage
{
public:
    explicit CNMRLNAlarmStatusChange(juce::uint32 value)
        : CNMRLNValueMessage(NetworkModelMessageTypes::CNMRLNAlarmStatusChange, "CNMRLNAlarmStatusChange", value)
    {
    }
};

class CNMRLNFlagsStatusChange : public CNMRLNValueMessage
{
public:
    explicit CNMRLNFlagsStatusChange(juce::uint32 value)
        : CNMRLNValueMessage(NetworkModelMessageTypes::CNMRLNFlagsStatusChange, "CNMRLNFlagsStatusChange ", value)
    {
    }
};

/* Two messages with the same value are equal, whatever happened between them; a reader should take
   the value as a state and not count messages. */
class CNMRLNSystemGPOStatesChange : public CNMRLNValueMessage
{
public:
    explicit CNMRLNSystemGPOStatesChange(juce::uint32 value)
        : CNMRLNValueMessage(NetworkModelMessageTypes::CNMRLNSystemGPOStatesChange, "CNMRLNSystemGPOStatesChange",
                             value)
    {
    }
};

class CNMRLNKillPartyline : public CNMRLNValueMessage
{
public:
    explicit CNMRLNKillPartyline(juce::uint32 value)
        : CNMRLNValueMessage(NetworkModelMessageTypes::CNMRLNKillPartyline, "CNMRLNKillPartyline ", value)
    {
    }
};

/** Another tool instance claims control of the system this instance controls. */
class CNMTakeControl : public MessageBaseClass
{
public:
    /* Copies both texts. They are compared exactly, including case, and a difference in either one
       makes a different payload. */
    CNMTakeControl(const juce::String& first, const juce::String& second)
        : MessageBaseClass(NetworkModelMessageTypes::CategoryControl, NetworkModelMessageTypes::CNMTakeControl,
                           "CNMTakeControl"),
          m_First(first), m_Second(second)
    {
    }

    const juce::String m_First, m_Second;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

/** A file pulled from another instance was written (or its download failed). */
class CNMFileDownloaded : public MessageBaseClass
{
public:
    /* The path is copied, so the message stays readable after the download that caused it has
       gone. */
    CNMFileDownloaded(const juce::String& path, bool success)
        : MessageBaseClass(NetworkModelMessageTypes::CategoryControl, NetworkModelMessageTypes::CNMFileDownloaded,
                           "CNMFileDownloaded"),
          m_Path(path), m_Success(success)
    {
    }

    /* Keeps the spelling it was given, though the comparison ignores case: "Show.cfg" and
       "show.cfg" name the same file here. */
    const juce::String m_Path;
    /* Part of the comparison, so a failure still waiting in the queue does not equal a later
       success for the same path. */
    const bool m_Success;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

#pragma once

#include "foundation/MessageBaseClass.h"
#include "network/NetworkModelDevice.h"
#include "network/NetworkModelMessageTypes.h"

/** The bus messages about one device that its current status and the device collection post. Each holds the
    device by reference; while one is pending for a device, a second one for that device is dropped. Any thread
    may create and post them. */

/** A version reply arrived; the receiver reads the version from the device. */
class CNMRemoteAppVersionInfoReply : public MessageBaseClass
{
public:
    explicit CNMRemoteAppVersionInfoReply(NetworkModelDevice::Ptr device);
    juce::String GetDescription() override;

    const NetworkModelDevice::Ptr m_pDevice;
    const juce::uint64 m_VersionInfo;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

/** A polled parameter of a device (role, I/O setting, connect patch, a member's value) changed. */
class NetworkModelMessages_OnDeviceParameterChange : public MessageBaseClass
{
public:
    NetworkModelMessages_OnDeviceParameterChange(NetworkModelDevice::Ptr device, int gpsid);
    juce::String GetDescription() override;

    const NetworkModelDevice::Ptr m_pDevice;
    const int m_GPSID;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

/** A call or alarm report was applied to a device; the receiver reads the device's call/alarm state. */
class NetworkModelMessages_OnDeviceCallAlarmFlagChange : public MessageBaseClass
{
public:
    explicit NetworkModelMessages_OnDeviceCallAlarmFlagChange(NetworkModelDevice::Ptr device);
    juce::String GetDescription() override;

    const NetworkModelDevice::Ptr m_pDevice;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};

#pragma once

#include "scenarios/NMDST_DeviceAccess.h"

/** The tool's answers to the scenario tasks: the network model's devices and the progress overlay.
    What the device objects do not offer yet (daisy-chain place, network settings and up-time records,
    accessibility, the tool status, the device log, the sends) answers "not available" or does nothing until
    those parts of the device land. Message thread. */
class NMDST_NetworkModelAccess : public NMDST_DeviceAccess
{
public:
    NetworkModelDevice::Ptr FindDevice(const CNM::InstanceID& id) override;
    CNM::InstanceID GetInstanceID(NetworkModelDevice& device) override;
    juce::String GetInstanceName(NetworkModelDevice& device) override;
    int GetDeviceType(NetworkModelDevice& device) override;
    int GetDaisyChainNodeType(NetworkModelDevice&) override { return 0; }
    KIP GetRemoteServerIP(NetworkModelDevice& device) override;
    juce::uint32 GetStatusWord(NetworkModelDevice& device) override;
    CNM::RemoteAppPresenceStatus GetPresenceStatus(NetworkModelDevice& device) override;
    bool GetNetworkSettings(NetworkModelDevice&, bool&, juce::String&) override { return false; }
    void QueryNetworkSettings(NetworkModelDevice&) override {}
    bool IsDeviceAccessible(NetworkModelDevice&) override { return true; }
    bool GetUpTime(NetworkModelDevice&, juce::int64&) override { return false; }
    void QueryUpTimeInfo(NetworkModelDevice&) override {}
    void SetTarvikStatus(NetworkModelDevice&, TarvikStatus, float) override {}
    void WriteDevlog(NetworkModelDevice&, const juce::String&) override {}
    void SendImmediateReset(NetworkModelDevice&) override {}
    void SendGeneralPurposeString(NetworkModelDevice&, juce::uint32, const juce::String&, bool) override {}

    bool IsProgressShown() override;
    void ShowProgress(int animation, const juce::String& text, float progress) override;
    void HideProgress() override;
    void ShowMessage(const juce::String& title, const juce::String& text) override;
};

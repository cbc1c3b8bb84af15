/*
 * Gives the scenario tasks their view of devices and of the user interface, as the implementation
 * of an interface they reach through the scenarios object. The class declares no data of its own.
 * A task starts from an instance id, turns it into a device with FindDevice, and hands that device
 * by reference to the reads, queries and sends. The boxes and the progress overlay take no device.
 */
#pragma once

#include "scenarios/NMDST_DeviceAccess.h"

/** The tool's answers to the scenario tasks: the network model's devices, their current status, state machine,
    device log and sends, and the progress overlay. A device is accessible when the model's physical networks
    say it lies in the subnet of an adapter that heard it. Message thread. */
class NMDST_NetworkModelAccess : public NMDST_DeviceAccess
{
public:
    /* The tasks take a null result to mean that the device is gone. They keep ids between runs and
       look the device up again each time, so a device may vanish between two polls. */
    NetworkModelDevice::Ptr FindDevice(const CNM::InstanceID& id) override;
    CNM::InstanceID GetInstanceID(NetworkModelDevice& device) override;
    juce::String GetInstanceName(NetworkModelDevice& device) override;
    int GetDeviceType(NetworkModelDevice& device) override;
    int GetDaisyChainNodeType(NetworkModelDevice& device) override;
    KIP GetRemoteServerIP(NetworkModelDevice& device) override;
    juce::uint32 GetStatusWord(NetworkModelDevice& device) override;
    CNM::RemoteAppPresenceStatus GetPresenceStatus(NetworkModelDevice& device) override;
    bool GetNetworkSettings(NetworkModelDevice& device, bool& dhcp, juce::String& text) override;
    void QueryNetworkSettings(NetworkModelDevice& device) override;
    bool IsDeviceAccessible(NetworkModelDevice& device) override;
    bool GetUpTime(NetworkModelDevice& device, juce::int64& upTimeMs) override;
    void QueryUpTimeInfo(NetworkModelDevice& device) override;
    void SetTarvikStatus(NetworkModelDevice& device, TarvikStatus status, float progress) override;
    void WriteDevlog(NetworkModelDevice& device, const juce::String& line) override;
    void SendImmediateReset(NetworkModelDevice& device) override;
    void SendGeneralPurposeString(NetworkModelDevice& device, juce::uint32 id, const juce::String& text,
                                  bool forceMulticast) override;

    bool IsProgressShown() override;
    void ShowProgress(int animation, const juce::String& text, float progress) override;
    void HideProgress() override;
    void ShowMessage(const juce::String& title, const juce::String& text) override;

    /* The configuration send compares this with the document's hash to decide whether a device is
       up to date; its mismatch question takes 0 to mean that there is no copy to load. */
    juce::uint32 GetConfigHash(NetworkModelDevice& device) override;
    TarvikStatus GetTarvikStatus(NetworkModelDevice& device, float& progress) override;
    void FileUploadRequest(const juce::File& file, NetworkModelDevice& device) override;
    bool GetNetworkSettingsRecord(NetworkModelDevice& device, NetworkSettingsRecord& record) override;
    void SendNetworkConfig(NetworkModelDevice& device, bool dhcp, const KIP& ip, const KIP& mask,
                           const KIP& gateway) override;
    /* The mandatory update takes 0 as a version not yet known and leaves such a device alone. */
    juce::uint32 GetFirmwareVersion(NetworkModelDevice& device) override;
    bool IsVersionReceived(NetworkModelDevice& device) override;
    void QueryVersionInfo(NetworkModelDevice& device) override;
    bool SendFirmwareUpdateRequest(const FirmwareCacheFile::Ptr& image, const CNM::InstanceID& id) override;
    void ShowMessageBox(int icon, const juce::String& title, const juce::String& html, const juce::String& button,
                        bool wait) override;
    /* Callers read the result as an index into the buttons and pass -1 as the default, to tell a
       box closed without a choice from the first button. */
    int ShowOkCancelBox(int icon, const juce::String& title, const juce::String& html, const juce::StringArray& buttons,
                        int defaultResult) override;
    void ShowSelectDevicesPage() override;
};

#pragma once

#include <juce_core/juce_core.h>

#include "foundation/KIP.h"
#include "network/FirmwareCacheFile.h"
#include "network/NetworkModelDevice.h"
#include "network/NetworkModelDeviceStateMachine.h"
#include "protocol/CNMInstanceID.h"
#include "protocol/CNMRemoteApp.h"

/** What the scenario runner and its tasks read of the online devices and do to them, and the clocks and the
    progress display they use. Each operation stands for the device operation of the same name; the tool's
    implementation (NMDST_NetworkModelAccess) answers through the network model, a test through its own table.
    Message thread. */
class NMDST_DeviceAccess
{
public:
    virtual ~NMDST_DeviceAccess() = default;

    /** The online device with this instance id, or null. */
    virtual NetworkModelDevice::Ptr FindDevice(const CNM::InstanceID& id) = 0;
    virtual CNM::InstanceID GetInstanceID(NetworkModelDevice& device) = 0;
    virtual juce::String GetInstanceName(NetworkModelDevice& device) = 0;
    virtual int GetDeviceType(NetworkModelDevice& device) = 0;
    /** The device's place in its daisy chain; below 3 when no beltpack is upstream of it. */
    virtual int GetDaisyChainNodeType(NetworkModelDevice& device) = 0;
    /** The address the device is heard from. */
    virtual KIP GetRemoteServerIP(NetworkModelDevice& device) = 0;
    virtual juce::uint32 GetStatusWord(NetworkModelDevice& device) = 0;
    virtual CNM::RemoteAppPresenceStatus GetPresenceStatus(NetworkModelDevice& device) = 0;
    /** The device's network settings record: false while it is not valid (no reply yet). */
    virtual bool GetNetworkSettings(NetworkModelDevice& device, bool& dhcp, juce::String& text) = 0;
    virtual void QueryNetworkSettings(NetworkModelDevice& device) = 0;
    virtual bool IsDeviceAccessible(NetworkModelDevice& device) = 0;
    /** The device's up time in ms: false while it is not available. */
    virtual bool GetUpTime(NetworkModelDevice& device, juce::int64& upTimeMs) = 0;
    virtual void QueryUpTimeInfo(NetworkModelDevice& device) = 0;
    virtual void SetTarvikStatus(NetworkModelDevice& device, TarvikStatus status, float progress) = 0;
    virtual void WriteDevlog(NetworkModelDevice& device, const juce::String& line) = 0;
    virtual void SendImmediateReset(NetworkModelDevice& device) = 0;
    virtual void SendGeneralPurposeString(NetworkModelDevice& device, juce::uint32 id, const juce::String& text,
                                          bool forceMulticast) = 0;

    /** Wall-clock ms since 1970, and the 32-bit millisecond counter. */
    virtual juce::int64 Now() { return juce::Time::currentTimeMillis(); }
    virtual juce::uint32 GetMillisecondCounter() { return juce::Time::getMillisecondCounter(); }

    /** The progress overlay. */
    virtual bool IsProgressShown() = 0;
    virtual void ShowProgress(int animation, const juce::String& text, float progress) = 0;
    virtual void HideProgress() = 0;

    /** A message box for the user, shown without waiting. */
    virtual void ShowMessage(const juce::String& title, const juce::String& text) = 0;
    /** A message box with an HTML text and one button (empty: "OK"), icon as `PopupInfoIconType`; with `wait` it
        returns when the box has been closed, otherwise at once (the default shows nothing). */
    virtual void ShowMessageBox(int /*icon*/, const juce::String& /*title*/, const juce::String& /*html*/,
                                const juce::String& /*button*/, bool /*wait*/)
    {
    }
    /** A modal question with an HTML text and two or three buttons (three always show the question icon), icon as
        `PopupInfoIconType`: the index of the chosen button, `defaultResult` when the box was closed without one or
        cannot be shown (the default: a user who closes every box). */
    virtual int ShowOkCancelBox(int /*icon*/, const juce::String& /*title*/, const juce::String& /*html*/,
                                const juce::StringArray& /*buttons*/, int defaultResult)
    {
        return defaultResult;
    }

    // What the configuration send and the network-settings tasks need besides. The defaults stand for a
    // device that announces nothing and takes nothing, and for a user who answers nothing.

    /** The configuration hash the device announces. */
    virtual juce::uint32 GetConfigHash(NetworkModelDevice&) { return 0; }

    // What the firmware tasks and the firmware updater use. The answers here are those of a device that has
    // told nothing and of a user who closes every box; the tool's implementation overrides them all.

    /** The device's firmware version value (the low half of its version information); 0 while unknown. */
    virtual juce::uint32 GetFirmwareVersion(NetworkModelDevice&) { return 0; }
    /** Whether the device's version reply has arrived since the version was last asked for. */
    virtual bool IsVersionReceived(NetworkModelDevice&) { return false; }
    virtual void QueryVersionInfo(NetworkModelDevice&) {}
    /** The tool-side status of the device and its progress 0 to 1. */
    virtual TarvikStatus GetTarvikStatus(NetworkModelDevice&, float& progress)
    {
        progress = 0.0f;
        return KS_Idle;
    }
    /** Offers the configuration file to the device; its state machine then repeats the request. */
    virtual void FileUploadRequest(const juce::File&, NetworkModelDevice&) {}

    /** The device's network settings record. */
    struct NetworkSettingsRecord
    {
        bool dhcp = false;
        KIP ip { KIP::nullIP }, mask { KIP::nullIP }, gateway { KIP::nullIP };
        juce::String text;
    };
    /** False while the record is not valid (no reply yet). */
    virtual bool GetNetworkSettingsRecord(NetworkModelDevice& device, NetworkSettingsRecord& record)
    {
        return GetNetworkSettings(device, record.dhcp, record.text);
    }
    /** Sends the device its new network settings (they take effect when it restarts). */
    virtual void SendNetworkConfig(NetworkModelDevice&, bool /*dhcp*/, const KIP& /*ip*/, const KIP& /*mask*/,
                                   const KIP& /*gateway*/)
    {
    }

    /** Offers the image to the device (null image: refused); true when the request was sent. */
    virtual bool SendFirmwareUpdateRequest(const FirmwareCacheFile::Ptr&, const CNM::InstanceID&) { return false; }
    /** Asks the main component for the device-selection page. */
    virtual void ShowSelectDevicesPage() {}
};

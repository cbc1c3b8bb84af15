/*
 * Stands in for real devices, clock and user interface, so that scenario tasks can run in a test
 * without any of them. Add makes a device with its own NetworkModelDevice object; tasks obtain
 * that object from FindDevice and pass it back, and Get maps it to the values the test has set.
 * Actions go to the journal in the order they happen, while texts shown to the user go to lists of
 * their own. Time stands still until Advance is called, which moves both clocks together.
 */
#pragma once

#include <map>
#include <vector>

#include "scenarios/NMDST_DeviceAccess.h"

namespace scenariostest
{
/** Devices made up by the test, with every value the scenario tasks read, a clock the test moves, and a
    journal of what the tasks did to the devices. */
class FakeDeviceAccess : public NMDST_DeviceAccess
{
public:
    struct Device
    {
        // Each device has its own object, whose address is what Get recognises the device by.
        NetworkModelDevice::Ptr object { new NetworkModelDevice(nullptr) };
        CNM::InstanceID id;
        juce::String name;
        int type = 77;
        int daisyChainNodeType = 0;
        juce::String ip = "10.0.0.1";
        juce::uint32 statusWord = 0x00020000;
        // When false, FindDevice no longer returns the device, but the test still reaches it by
        // name and can bring it back.
        bool present = true;
        bool settingsValid = true;
        juce::String settingsText = "settings";
        bool upTimeValid = true;
        juce::int64 upTimeMs = 1000000;
        TarvikStatus status = KS_Idle;
        CNM::RemoteAppPresenceStatus presence = CNM::PS_Present;
        juce::uint32 firmwareVersion = 0;
        bool versionReceived = true;
        float progress = 0.0f;
        bool refusesFirmware = false;
        bool accessible = true; // online, but its address outside the host's networks when false
    };

    // The first ID byte is the running number, 1 for the first device, so IDs differ for up to 256
    // devices. The devices are held by pointer, so a returned reference stays valid when the list
    // grows.
    Device& Add(const juce::String& name, int type)
    {
        auto device = std::make_unique<Device>();
        device->name = name;
        device->type = type;
        device->id.m_Bytes[0] = juce::uint8(m_Devices.size() + 1);
        device->id.m_Bytes[15] = 0x5A;
        m_Devices.push_back(std::move(device));
        return *m_Devices.back();
    }

    // Finds a device whether it is present or not, and returns null for an object that didn't come
    // from Add. The methods below use the result without a check, so they may be called only with
    // objects of this fake.
    Device* Get(NetworkModelDevice& object)
    {
        for (auto& d : m_Devices)
            if (d->object.get() == &object)
                return d.get();
        return nullptr;
    }

    // For use by tests with a name that was added; of two devices with one name the first is
    // returned. An unknown name stops in a debug build and otherwise gives the first device, so at
    // least one must exist.
    Device& operator[](const juce::String& name)
    {
        for (auto& d : m_Devices)
            if (d->name == name)
                return *d;
        jassertfalse;
        return *m_Devices.front();
    }

    NetworkModelDevice::Ptr FindDevice(const CNM::InstanceID& id) override
    {
        for (auto& d : m_Devices)
            if (d->id == id && d->present)
                return d->object;
        return nullptr;
    }
    CNM::InstanceID GetInstanceID(NetworkModelDevice& device) override { return Get(device)->id; }
    juce::String GetInstanceName(NetworkModelDevice& device) override { return Get(device)->name; }
    int GetDeviceType(NetworkModelDevice& device) override { return Get(device)->type; }
    int GetDaisyChainNodeType(NetworkModelDevice& device) override { return Get(device)->daisyChainNodeType; }
    KIP GetRemoteServerIP(NetworkModelDevice& device) override
    {
        KIP ip;
        ip.SetFromString(Get(device)->ip);
        return ip;
    }
    juce::uint32 GetStatusWord(NetworkModelDevice& device) override { return Get(device)->statusWord; }
    CNM::RemoteAppPresenceStatus GetPresenceStatus(NetworkModelDevice& device) override
    {
        return Get(device)->presence;
    }
    // DHCP is reported as off here whatever the settings text says, and the text is filled in even
    // when the result is false.
    bool GetNetworkSettings(NetworkModelDevice& device, bool& dhcp, juce::String& text) override
    {
        dhcp = false;
        text = Get(device)->settingsText;
        return Get(device)->settingsValid;
    }
    void QueryNetworkSettings(NetworkModelDevice& device) override
    {
        journal.add("query settings " + Get(device)->name);
    }
    bool IsDeviceAccessible(NetworkModelDevice& device) override
    {
        return Get(device)->present && Get(device)->accessible;
    }
    bool GetUpTime(NetworkModelDevice& device, juce::int64& upTimeMs) override
    {
        upTimeMs = Get(device)->upTimeMs;
        return Get(device)->upTimeValid;
    }
    void QueryUpTimeInfo(NetworkModelDevice& device) override { journal.add("query up time " + Get(device)->name); }
    // The status is stored, so GetTarvikStatus of this class reads it back, but the progress value
    // is dropped. The journal line begins with the status name, as in "KS_ResetPending Station",
    // and tests search for that beginning.
    void SetTarvikStatus(NetworkModelDevice& device, TarvikStatus status, float) override
    {
        Get(device)->status = status;
        journal.add(juce::String(NetworkModelDeviceStateMachine::GetStatusName(status)) + " " + Get(device)->name);
    }
    void WriteDevlog(NetworkModelDevice& device, const juce::String& line) override
    {
        journal.add(Get(device)->name + ": " + line);
    }
    void SendImmediateReset(NetworkModelDevice& device) override { journal.add("reset " + Get(device)->name); }
    // Of the message just the ID and the device are noted; neither its text nor the flag is kept.
    void SendGeneralPurposeString(NetworkModelDevice& device, juce::uint32 id, const juce::String&, bool) override
    {
        journal.add("gps 0x" + juce::String::toHexString(int(id)) + " " + Get(device)->name);
    }

    juce::int64 Now() override { return nowMs; }
    juce::uint32 GetMillisecondCounter() override { return counterMs; }
    // Both clocks move by the same amount, but the counter has 32 bits and starts 65536 ms before
    // its end. In steps of one second it passes zero on the 66th and then reads 464, so a task
    // that compares counter values without allowing for the wrap fails in a longer test.
    void Advance(juce::int64 ms)
    {
        nowMs += ms;
        counterMs += juce::uint32(ms);
    }

    bool IsProgressShown() override { return progressShown; }
    // Keeps each text but just the latest progress value. Hiding the display clears neither, so a
    // test can check them afterwards.
    void ShowProgress(int, const juce::String& text, float progress) override
    {
        progressShown = true;
        progressTexts.add(text);
        lastProgress = progress;
    }
    void HideProgress() override { progressShown = false; }
    void ShowMessage(const juce::String& title, const juce::String& text) override
    {
        messages.add(title + ": " + text);
    }

    juce::uint32 GetFirmwareVersion(NetworkModelDevice& device) override { return Get(device)->firmwareVersion; }
    bool IsVersionReceived(NetworkModelDevice& device) override { return Get(device)->versionReceived; }
    void QueryVersionInfo(NetworkModelDevice& device) override { journal.add("query version " + Get(device)->name); }
    TarvikStatus GetTarvikStatus(NetworkModelDevice& device, float& progress) override
    {
        progress = Get(device)->progress;
        return Get(device)->status;
    }
    // The request is noted before it is judged, so a refused one appears in the journal too, with
    // "none" in place of a missing image. An unknown ID returns false without a line. An accepted
    // request sets the uploading status, which the task then sees as if the device had begun;
    // moving on from there is up to the test.
    bool SendFirmwareUpdateRequest(const FirmwareCacheFile::Ptr& image, const CNM::InstanceID& id) override
    {
        for (auto& d : m_Devices)
        {
            if (d->id != id)
                continue;
            journal.add("firmware " + (image != nullptr ? image->file.getFileName() : juce::String("none")) + " "
                        + d->name);
            if (image == nullptr || d->refusesFirmware)
                return false;
            d->status = KS_UploadingFirmware;
            return true;
        }
        return false;
    }
    // Goes to the same list as ShowMessage, but with the icon number in front, which tells the two
    // apart.
    void ShowMessageBox(int icon, const juce::String& title, const juce::String& html, const juce::String&,
                        bool) override
    {
        messages.add(juce::String(icon) + " " + title + ": " + html);
    }
    int ShowOkCancelBox(int icon, const juce::String& title, const juce::String& html, const juce::StringArray& buttons,
                        int defaultResult) override
    {
        questions.add(juce::String(icon) + " " + title + " [" + buttons.joinIntoString("|") + "]: " + html);
        // Each question uses up one scripted answer; once they run out, the caller's default
        // result is returned, as if the user had accepted it.
        return answers.isEmpty() ? defaultResult : answers.removeAndReturn(0);
    }
    void ShowSelectDevicesPage() override { journal.add("select devices page"); }

    juce::StringArray journal, progressTexts, messages, questions;
    juce::Array<int> answers; // the next answers to questions, oldest first
    bool progressShown = false;
    float lastProgress = -1.0f;
    juce::int64 nowMs = 1700000000000;
    juce::uint32 counterMs = 0xFFFF0000u; // close to the counter's wrap

private:
    std::vector<std::unique_ptr<Device>> m_Devices;
};
} // namespace scenariostest

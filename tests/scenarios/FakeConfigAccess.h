/*
 * Extends the made-up devices with a second record per device name, holding the values the
 * configuration and network-settings tasks read, and logs messages from the bus. A test fills the
 * record through X, the task reads it through the overridden methods, and what the task sends is
 * written down without changing the settings. The network record works as question and answer: a
 * query makes it invalid and Answer makes it valid again. BusRecorder stands beside it and notes
 * each message of the chosen types before handing it to the test.
 */
#pragma once

#include <functional>
#include <map>

#include "foundation/MessageHandler.h"
#include "tests/scenarios/FakeDeviceAccess.h"

namespace scenariostest
{
/** The made-up devices with what the configuration and network-settings tasks read besides: the announced
    configuration hash, the tool-side status and the network settings record; the user's scripted answer. */
class FakeConfigAccess : public FakeDeviceAccess
{
public:
    struct Extra
    {
        juce::uint32 configHash = 0;
        TarvikStatus status = KS_Idle;
        float progress = 0.0f;
        bool accessible = true;
        int uploads = 0;
        bool settingsValid = true;
        NetworkSettingsRecord settings;
        juce::StringArray sentSettings;
    };

    // Creates the record with its defaults on first use, so a device needs no setup here. A
    // mistyped name gives a fresh record and no error. References stay valid as others are added,
    // because std::map doesn't move its elements.
    Extra& X(const juce::String& name) { return m_Extras[name]; }

    bool IsDeviceAccessible(NetworkModelDevice& device) override
    {
        return FakeDeviceAccess::IsDeviceAccessible(device) && X(Get(device)->name).accessible;
    }
    juce::uint32 GetConfigHash(NetworkModelDevice& device) override { return X(Get(device)->name).configHash; }
    // Reads the extra record, while SetTarvikStatus still writes to the base class's device. A
    // status set by a task is therefore not read back here; a test sets X(name).status itself.
    TarvikStatus GetTarvikStatus(NetworkModelDevice& device, float& progress) override
    {
        progress = X(Get(device)->name).progress;
        return X(Get(device)->name).status;
    }
    void FileUploadRequest(const juce::File& file, NetworkModelDevice& device) override
    {
        ++X(Get(device)->name).uploads;
        journal.add("upload " + file.getFileName() + " " + Get(device)->name);
    }
    /** A query makes the record invalid until the test lets the device answer (Answer). */
    void QueryNetworkSettings(NetworkModelDevice& device) override
    {
        FakeDeviceAccess::QueryNetworkSettings(device);
        X(Get(device)->name).settingsValid = false;
    }
    void Answer(const juce::String& name) { X(name).settingsValid = true; }

    // The record is filled in even when the result is false, so a caller must go by the result
    // before using the values.
    bool GetNetworkSettingsRecord(NetworkModelDevice& device, NetworkSettingsRecord& record) override
    {
        record = X(Get(device)->name).settings;
        return X(Get(device)->name).settingsValid;
    }
    void SendNetworkConfig(NetworkModelDevice& device, bool dhcp, const KIP& ip, const KIP& mask,
                           const KIP& gateway) override
    {
        const auto text =
            juce::String(dhcp ? "1" : "0") + "," + ip.ToString() + "," + mask.ToString() + "," + gateway.ToString();
        X(Get(device)->name).sentSettings.add(text);
        journal.add("settings " + Get(device)->name + " " + text);
    }
    // Returns the one scripted answer to each question and ignores the default result, unlike the
    // base class with its queue of answers.
    int ShowOkCancelBox(int, const juce::String& title, const juce::String& markup, const juce::StringArray& choices,
                        int) override
    {
        questions.add(title + ": " + choices.joinIntoString("|"));
        questionTexts.add(markup);
        return answer;
    }
    void ShowMessageBox(int, const juce::String& title, const juce::String& markup, const juce::String&, bool) override
    {
        errors.add(title + ": " + markup);
    }

    int answer = -1; // the user's choice; -1 closes the box without one
    // This `questions` hides the list of the same name in the base class, which stays empty
    // because the method that fills it is overridden here.
    juce::StringArray questions, questionTexts, errors;

private:
    std::map<juce::String, Extra> m_Extras;
};

/** Every bus message of the given types, as "type-id description". */
class BusRecorder : public MessageHandler
{
public:
    explicit BusRecorder(std::initializer_list<int> typeIds) : MessageHandler(typeIds) {}
    void OnMessage(MessageBaseClass* message) override
    {
        seen.add("0x" + juce::String::toHexString(message->GetTypeId()) + " " + message->GetName());
        onMessage(message);
    }
    juce::StringArray seen;
    // Does nothing until a test sets it. An empty std::function would throw when OnMessage calls
    // it.
    std::function<void(MessageBaseClass*)> onMessage = [](MessageBaseClass*) {};
};
} // namespace scenariostest

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "network/NetworkModelDevice.h"
#include "network/NetworkModelDeviceShellOutput.h"
#include "protocol/CNMRemoteApp.h"
#include "tool/diagnostics/Diag_Base.h"

/** "Device Shell": a command line sent to one chosen device as a general-purpose string, and the device's shell
    log read back once after each request and shown line by line. The panel is one of the shell output's
    listeners while it shows the device, beside any other user of the same device. Message thread only; the
    engine only calls the empty listener defaults. */
class Diag_DeviceShell : public Diag_Base,
                         public juce::ComboBox::Listener,
                         public juce::Button::Listener,
                         public CNM::RemoteAppListener,
                         public juce::ListBoxModel,
                         public NetworkModelDeviceShellOutput::Listener
{
public:
    static constexpr juce::uint32 GPSID_ShellCommand = 0x8000200;
    static constexpr juce::uint32 GPSID_EnableTelnet = 0x8000201;
    static constexpr juce::uint32 GPSID_ClearShellLog = 0x800020C;
    /** The log is read this long after a request: the device runs the command meanwhile. */
    static constexpr int ReadDelayAfterChoiceMs = 100;
    static constexpr int ReadDelayAfterRequestMs = 600;
    /** The list keeps the newest lines of a longer log. */
    static constexpr int MaxLines = 10000;
    static constexpr const char* Prompt = "dev://shell/>";

    Diag_DeviceShell();
    ~Diag_DeviceShell() override;

    void StartMonitoring() override;
    void StopMonitoring() override;

    void comboBoxChanged(juce::ComboBox* box) override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;

    void onDeviceShellOutputChange(NetworkModelDevice* device) override;

    /** The colour of a line: the bare prompt stands out. */
    static juce::Colour ColourOf(const juce::String& line);

    // For tests.
    juce::ComboBox& GetDeviceChooser() noexcept { return m_DeviceChooser; }
    juce::TextEditor& GetCommandEditor() noexcept { return m_CommandEditor; }
    juce::TextButton& GetSendButton() noexcept { return m_SendButton; }
    juce::TextButton& GetClearButton() noexcept { return m_ClearButton; }
    juce::TextButton& GetTelnetButton() noexcept { return m_TelnetButton; }
    juce::TextButton& GetRefreshButton() noexcept { return m_RefreshButton; }
    juce::ListBox& GetList() noexcept { return m_List; }
    const juce::StringArray& GetLines() const noexcept { return m_Lines; }
    NetworkModelDevice* GetSelectedDevice() const noexcept { return m_pSelectedDevice.get(); }

private:
    void _UpdateDeviceList();
    /** Leaves the device's application and shell output. */
    void _Detach();
    /** Sends the command line (Send or Return); an empty one is not sent. */
    void _SendCommand();
    void _SendString(juce::uint32 id, const juce::String& text, bool readLog);

    juce::Label m_DeviceLabel, m_CommandLabel;
    juce::ComboBox m_DeviceChooser;
    juce::TextButton m_RefreshButton, m_SendButton, m_ClearButton, m_TelnetButton;
    juce::TextEditor m_CommandEditor;
    juce::ListBox m_List;

    juce::ReferenceCountedArray<NetworkModelDevice> m_Devices;
    NetworkModelDevice::Ptr m_pSelectedDevice;
    juce::StringArray m_Lines;

    JUCE_DECLARE_NON_COPYABLE(Diag_DeviceShell)
};

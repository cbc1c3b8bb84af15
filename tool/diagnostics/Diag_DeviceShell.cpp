/*
 * Lets the user choose a device, sends it requests and shows its shell log in a list. A choice
 * registers the panel with the device's remote application and shell output, and starts the
 * output's timer; a request queues a message and, if the log is wanted, starts the timer with a
 * longer delay. The text comes back through onDeviceShellOutputChange, which splits it into
 * m_Lines for the list box. _Detach finds both registrations through m_pSelectedDevice, so it must
 * run before that pointer changes.
 */
#include "tool/diagnostics/Diag_DeviceShell.h"

#include <initializer_list>

#include "network/NetworkModel.h"
#include "protocol/CNMMessages.h"

namespace
{
namespace ShellTexts
{
const char* const Device = "Device: ";
const char* const Command = "Command: ";
const char* const RefreshList = "Refresh device list";
const char* const RefreshTooltip = "The device list is not automatically updated since we need to keep the command "
                                   "panel even the device disappear.";
const char* const Send = "Send";
const char* const Clear = "Clear";
const char* const EnableTelnet = "Enable Telnet";
} // namespace ShellTexts

constexpr int kShellRowHeight = 20;
constexpr int kShellLabelWidth = 150;
constexpr int kEditorWidth = 300;
constexpr int kShellButtonWidth = 100;
constexpr int kShellMargin = 10;
constexpr float kShellFontHeight = 14.0f;
} // namespace

Diag_DeviceShell::Diag_DeviceShell() : m_List("Diag_DeviceShell- List", this)
{
    m_DeviceLabel.setText(ShellTexts::Device, juce::dontSendNotification);
    m_CommandLabel.setText(ShellTexts::Command, juce::dontSendNotification);
    for (auto* label : { &m_DeviceLabel, &m_CommandLabel })
        label->setJustificationType(juce::Justification::centredRight);
    m_RefreshButton.setButtonText(ShellTexts::RefreshList);
    m_RefreshButton.setTooltip(ShellTexts::RefreshTooltip);
    m_SendButton.setButtonText(ShellTexts::Send);
    m_ClearButton.setButtonText(ShellTexts::Clear);
    m_TelnetButton.setButtonText(ShellTexts::EnableTelnet);
    m_List.setRowHeight(16);

    for (auto* c : std::initializer_list<juce::Component*> { &m_DeviceLabel, &m_DeviceChooser, &m_RefreshButton,
                                                             &m_CommandLabel, &m_CommandEditor, &m_SendButton,
                                                             &m_ClearButton, &m_TelnetButton, &m_List })
        addAndMakeVisible(c);
    m_DeviceChooser.addListener(this);
    for (auto* b : { &m_RefreshButton, &m_SendButton, &m_ClearButton, &m_TelnetButton })
        b->addListener(this);
    // Return in the command line is the Send button.
    m_CommandEditor.onReturnKey = [this] { _SendCommand(); };
}

Diag_DeviceShell::~Diag_DeviceShell()
{
    // No notification of the engine or the shell output may reach the panel once it is gone.
    _Detach();
    m_pSelectedDevice = nullptr;
    m_Devices.clear();
    // The list box is declared before m_Lines and m_pSelectedDevice and is therefore destroyed
    // after them; it must no longer ask this model for rows.
    m_List.setModel(nullptr);
}

void Diag_DeviceShell::StartMonitoring()
{
    _UpdateDeviceList();
}

void Diag_DeviceShell::StopMonitoring()
{
    // The selected device has its own reference, so it stays chosen and its log stays on show.
    m_Devices.clear();
}

void Diag_DeviceShell::_UpdateDeviceList()
{
    m_Devices = NetworkModel::GetAllDevices();
    // A notification here would reach comboBoxChanged with no item chosen, which would detach the
    // selected device.
    m_DeviceChooser.clear(juce::dontSendNotification);
    // JUCE reserves item id 0 for "nothing selected", so ids are the index plus one: the device at
    // index 0 has id 1.
    for (int i = 0; i < m_Devices.size(); ++i)
        m_DeviceChooser.addItem(m_Devices[i]->GetInstanceName(), i + 1);
    // A device that has vanished from the model leaves the chooser blank but remains
    // m_pSelectedDevice, so commands still go to it.
    const int position = m_pSelectedDevice != nullptr ? m_Devices.indexOf(m_pSelectedDevice.get()) : -1;
    if (position >= 0)
        m_DeviceChooser.setSelectedId(position + 1, juce::dontSendNotification);
}

void Diag_DeviceShell::_Detach()
{
    if (m_pSelectedDevice == nullptr)
        return;
    m_pSelectedDevice->GetRemoteApp()->RemoveListener(this);
    // Another user of the same shell output (a support request) keeps its listener and its fetch.
    m_pSelectedDevice->GetShellOutput().Cleanup(this);
}

void Diag_DeviceShell::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &m_DeviceChooser)
        return;
    // With nothing selected the id is 0 and the index -1, for which the array returns null instead
    // of failing.
    NetworkModelDevice::Ptr chosen = m_Devices[m_DeviceChooser.getSelectedId() - 1];
    // Choosing the same device again keeps its registration with the application but still starts
    // a new read below.
    if (chosen != m_pSelectedDevice)
    {
        _Detach();
        m_pSelectedDevice = chosen;
        if (chosen != nullptr)
            chosen->GetRemoteApp()->AddListener(this);
    }
    // Without a device getNumRows reports 0, so this empties the list at once.
    m_List.updateContent();
    if (chosen == nullptr)
        return;
    chosen->GetShellOutput().AddListener(this);
    chosen->GetShellOutput().startTimer(ReadDelayAfterChoiceMs);
}

void Diag_DeviceShell::buttonClicked(juce::Button* button)
{
    // Clearing the log is followed by a read, so the list shows the result; enabling Telnet is
    // not.
    if (button == &m_RefreshButton)
        _UpdateDeviceList();
    else if (button == &m_SendButton)
        _SendCommand();
    else if (button == &m_ClearButton)
        _SendString(GPSID_ClearShellLog, {}, true);
    else if (button == &m_TelnetButton)
        _SendString(GPSID_EnableTelnet, {}, false);
}

void Diag_DeviceShell::_SendCommand()
{
    // An empty line would only make the device print its prompt again.
    const auto command = m_CommandEditor.getText();
    // Only the test trims. The command itself goes out as typed, with its leading and trailing
    // spaces.
    if (command.trim().isEmpty())
        return;
    _SendString(GPSID_ShellCommand, command, true);
}

void Diag_DeviceShell::_SendString(juce::uint32 id, const juce::String& text, bool readLog)
{
    if (m_pSelectedDevice == nullptr)
        return;
    auto app = m_pSelectedDevice->GetRemoteApp();
    app->_QueueMessage(new CNM::MsgGeneralPurposeString(id, text.toStdString()));
    if (! readLog)
        return;
    // The device needs a moment to run the command: the read waits on the output's timer, not on this thread.
    auto& output = m_pSelectedDevice->GetShellOutput();
    // Registering comes before the timer starts, so that the read it triggers finds the panel
    // among the listeners.
    output.AddListener(this);
    // Starting a running timer restarts its countdown: commands sent at 0 and 400 ms lead to one
    // read at 1000 ms.
    output.startTimer(ReadDelayAfterRequestMs);
}

void Diag_DeviceShell::onDeviceShellOutputChange(NetworkModelDevice* device)
{
    // A fetch another user started for another device, or one that was under way when the choice changed.
    if (device == nullptr || device != m_pSelectedDevice.get())
        return;
    juce::StringArray lines;
    lines.addTokens(device->GetShellOutput().GetText(), "\n", "");
    // The oldest lines go first: a log of 10050 lines loses its first 50.
    if (lines.size() > MaxLines)
        lines.removeRange(0, lines.size() - MaxLines);
    m_Lines = std::move(lines);
    // The list box must learn the new row count before it can scroll to the last line.
    m_List.updateContent();
    m_List.scrollToEnsureRowIsOnscreen(m_Lines.size() - 1);
    // A new log may have as many lines as the old one but different text, so the rows are redrawn
    // explicitly.
    m_List.repaint();
}

int Diag_DeviceShell::getNumRows()
{
    // Without a device the lines are hidden by reporting no rows; m_Lines itself is not cleared.
    return m_pSelectedDevice != nullptr ? m_Lines.size() : 0;
}

juce::Colour Diag_DeviceShell::ColourOf(const juce::String& line)
{
    return line == Prompt ? juce::Colours::yellow : juce::Colours::white;
}

void Diag_DeviceShell::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool)
{
    if (m_pSelectedDevice == nullptr)
        return;
    const auto& line = m_Lines[row];
    g.setColour(ColourOf(line));
    g.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), kShellFontHeight, juce::Font::plain));
    g.drawText(line, kShellMargin, 0, juce::jmax(0, width - 2 * kShellMargin), height, juce::Justification::centredLeft,
               true);
}

void Diag_DeviceShell::resized()
{
    // The rows start at y 10 and 34 and the list at 62. Each control begins at the right edge of
    // the one before, so the order of these calls matters: the label ends at 160 and the chooser
    // at 460.
    int y = kShellMargin;
    m_DeviceLabel.setBounds(kShellMargin, y, kShellLabelWidth, kShellRowHeight);
    m_DeviceChooser.setBounds(m_DeviceLabel.getRight(), y, kEditorWidth, kShellRowHeight);
    m_RefreshButton.setBounds(m_DeviceChooser.getRight(), y, kShellButtonWidth, kShellRowHeight);
    y += kShellRowHeight + 4;
    m_CommandLabel.setBounds(kShellMargin, y, kShellLabelWidth, kShellRowHeight);
    m_CommandEditor.setBounds(m_CommandLabel.getRight(), y, kEditorWidth, kShellRowHeight);
    m_SendButton.setBounds(m_CommandEditor.getRight(), y, kShellButtonWidth, kShellRowHeight);
    m_ClearButton.setBounds(m_SendButton.getRight(), y, kShellButtonWidth, kShellRowHeight);
    // This button is tied to the right edge instead: in a panel 900 wide it starts at 790.
    m_TelnetButton.setBounds(getWidth() - kShellMargin - kShellButtonWidth, y, kShellButtonWidth, kShellRowHeight);
    y += kShellRowHeight + 8;
    // A panel too small for the rows above gives the list a size of zero, never a negative one.
    m_List.setBounds(kShellMargin, y, juce::jmax(0, getWidth() - 2 * kShellMargin),
                     juce::jmax(0, getHeight() - y - kShellMargin));
}

#pragma once

#include "network/NetworkModelDevice.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/editors/KIPEditor.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/lists/VariableHeightItemBase.h"

class PopupAdvancedNetworkSettings_PageDevices_Devices;

/** One row of the devices page: the device's picture and name and its address, read-only while fixed
    addresses are off, editable within the network mask while they are on, with the row's problem at its right.
    Message thread. */
class PopupAdvancedNetworkSettings_DeviceItem : public VariableHeightItemBase, public EditionCallback
{
public:
    explicit PopupAdvancedNetworkSettings_DeviceItem(PopupAdvancedNetworkSettings_PageDevices_Devices& list);
    ~PopupAdvancedNetworkSettings_DeviceItem() override;

    /** Shows the device of a row (none past the end) in the colours of the row's index. */
    void SetDevice(NetworkModelDevice::Ptr device, int rowIndex);

    /** Checks the row's address and shows the first problem. */
    void UpdateOutlineAndErrorLabel();

    void OnChange(EditionCallbackSource* source) override;
    int GetExpectedHeight(int) override { return Height; }
    void resized() override;
    void paint(juce::Graphics& g) override;

    bool HasError() const { return m_bError; }
    juce::String GetErrorText() const { return m_ErrorLabel.getText(); }

    static constexpr int Height = 70;

    PopupAdvancedNetworkSettings_PageDevices_Devices& m_List;
    NetworkModelDevice::Ptr m_pDevice;
    HelpHandler m_Help;
    juce::Colour m_Background;
    juce::Label m_NameLabel;
    juce::ImageComponent m_Picture;
    juce::Label m_AddressCaption;
    KIPEditor m_AddressEditor;
    bool m_bError = false;
    juce::Label m_ErrorLabel;

private:
    void _SetError(const juce::String& text, bool markEditor);
    void _FitErrorFont();

    JUCE_DECLARE_NON_COPYABLE(PopupAdvancedNetworkSettings_DeviceItem)
};

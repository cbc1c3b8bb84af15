#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/MessageHandler.h"
#include "network/NetworkModelDevice.h"
#include "widgets/lists/VariableHeightItemBase.h"
#include "widgets/look/KIcon.h"

class Diag_DeviceList;

/** One tile of the device list: the device's icon and name on the left, ten live facts on the right (adapters,
    system, versions, addresses, the state the device reports, the tool's status for it, the send health and the
    upload retries), daisy-chain connectors beside the icon and a yellow call outline or alarm fill. Everything
    shown is read from the device at each paint. Message thread only. */
class Diag_DeviceList_Device : public VariableHeightItemBase, public MessageHandler
{
public:
    static constexpr int TileHeight = 140;
    static constexpr int RowHeight = 16;
    static constexpr int NumTexts = 10;

    explicit Diag_DeviceList_Device(Diag_DeviceList& list);
    ~Diag_DeviceList_Device() override;

    /** Takes the row's device, colours and selection. */
    void Refresh(NetworkModelDevice::Ptr device, int row, bool selected);

    int GetExpectedHeight(int) override { return TileHeight; }

    void resized() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;

    void OnMessage(MessageBaseClass* message) override;

    /** The texts of the fact rows, in the order they are drawn (empty without a device). */
    juce::StringArray GetTexts() const;
    /** Where fact i is drawn, in the tile's coordinates. */
    juce::Rectangle<int> GetTextArea(int index) const;

    /** The name of a device state (the status word's upper 16 bits); empty for a state without a name. */
    static juce::String GetDeviceStateName(juce::uint32 state);
    /** The name of a tool status 0 to 12; empty for any other value. */
    static juce::String GetToolStatusName(int status);

    const NetworkModelDevice::Ptr& GetDevice() const noexcept { return m_pDevice; }
    bool IsSelected() const noexcept { return m_Selected; }
    int GetRow() const noexcept { return m_Row; }
    juce::Colour GetBackground() const noexcept { return m_Background; }
    const juce::Label& GetTitle() const noexcept { return m_Title; }
    const KIcon& GetIcon() const noexcept { return m_Icon; }

private:
    Diag_DeviceList& m_List;
    NetworkModelDevice::Ptr m_pDevice;
    juce::Colour m_Background;
    int m_Row = -1;
    bool m_Selected = false;
    juce::Label m_Title;
    KIcon m_Icon;

    JUCE_DECLARE_NON_COPYABLE(Diag_DeviceList_Device)
};

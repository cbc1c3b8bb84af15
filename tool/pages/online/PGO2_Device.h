#pragma once

#include "network/NetworkModelDevice.h"
#include "widgets/lists/VariableHeightItemBase.h"

class PGO2_System;

/** A device tile: one online device of a system card. For now it shows the device's name; a tile of a card
    that is not current can be dragged onto the current system's card. Message thread only. */
class PGO2_Device : public VariableHeightItemBase
{
public:
    PGO2_Device();
    ~PGO2_Device() override;

    /** The card hands the tile its device and flags for a row. */
    void Reset(NetworkModelDevice::Ptr device, PGO2_System* card, bool current, bool activeNetwork, bool tickShown,
               bool ticked, int backgroundColourId);

    int GetExpectedHeight(int width) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    const NetworkModelDevice::Ptr& GetDevice() const noexcept { return m_Device; }
    /** The width of the device picture's place: half the tile. */
    int GetPictureWidth() const noexcept { return getWidth() / 2; }
    const juce::String& GetShownName() const noexcept { return m_Name; }

    static constexpr int Height = 70;
    static constexpr int NameX = 70;
    static constexpr int NameY = 7;
    static constexpr int NameWidth = 220;
    static constexpr int NameHeight = 21;

private:
    NetworkModelDevice::Ptr m_Device;
    PGO2_System* m_Card = nullptr;
    bool m_Current = false;
    bool m_ActiveNetwork = false;
    bool m_DragStarted = false;
    int m_BackgroundColourId = 0;
    juce::String m_Name;

    JUCE_DECLARE_NON_COPYABLE(PGO2_Device)
};

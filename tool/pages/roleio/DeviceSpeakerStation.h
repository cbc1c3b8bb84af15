#pragma once

#include "tool/pages/roleio/DeviceCallButton.h"
#include "tool/pages/roleio/DeviceDisplay1.h"
#include "tool/pages/roleio/DeviceDisplay2.h"
#include "tool/pages/roleio/DeviceRectButton.h"
#include "tool/pages/roleio/DeviceTalkButton.h"
#include "widgets/base/ShadowedComponent.h"

/** The speaker station's front panel on the KEY SETS page: four talk keys with call buttons and displays
    (keys 0 to 3) and four lower keys "A" to "D" with their displays (keys 4 to 7 in the main view, 8 to 11 in
    the alternate view). One selected key for both views: a lower key follows the view. Only user presses
    notify. Message thread. */
class DeviceSpeakerStation : public ShadowedComponent, public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnDeviceButton() = 0;
    };

    explicit DeviceSpeakerStation(Listener& listener);
    ~DeviceSpeakerStation() override;

    void SetChannel(int key);
    void SetAltView(bool alternate);

    int GetSelectedKey() const noexcept { return m_SelectedKey; }
    bool IsAltView() const noexcept { return m_AltView; }

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    DeviceTalkButton& GetTalkButton(int n) noexcept { return *m_TalkButtons[n - 1]; }
    DeviceCallButton& GetCallButton(int n) noexcept { return *m_CallButtons[n - 1]; }
    DeviceRectButton& GetLowerButton(int n) noexcept { return *m_LowerButtons[n - 1]; }
    DeviceDisplay1& GetUpperDisplay(int n) noexcept { return *m_UpperDisplays[n - 1]; }
    /** Entries 0 to 3 belong to the main view, 4 to 7 to the alternate view. */
    DeviceDisplay2& GetLowerDisplay(int entry) noexcept { return *m_LowerDisplays[entry]; }
    const juce::Rectangle<float>& GetPictureArea() const noexcept { return m_PictureArea; }
    const juce::Rectangle<int>& GetViewToggleArea() const noexcept { return m_ViewToggleArea; }
    /** The picture shown now (decoded by this call if it has not been drawn yet). */
    juce::Image GetImage() const;

private:
    Listener& m_Listener;
    int m_Picture = -1; ///< drawn from the shared store, decoded on first paint
    juce::Rectangle<float> m_PictureArea;
    juce::OwnedArray<DeviceTalkButton> m_TalkButtons;
    juce::OwnedArray<DeviceCallButton> m_CallButtons;
    juce::OwnedArray<DeviceRectButton> m_LowerButtons;
    juce::Rectangle<int> m_ViewToggleArea;
    juce::OwnedArray<DeviceDisplay1> m_UpperDisplays;
    juce::OwnedArray<DeviceDisplay2> m_LowerDisplays;
    int m_SelectedKey = 0;
    bool m_AltView = false;

    JUCE_DECLARE_NON_COPYABLE(DeviceSpeakerStation)
};

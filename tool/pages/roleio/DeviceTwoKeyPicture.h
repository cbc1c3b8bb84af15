#pragma once

#include "tool/pages/roleio/DeviceCallButton.h"
#include "tool/pages/roleio/DeviceDisplay1.h"
#include "tool/pages/roleio/DeviceDisplay2.h"
#include "tool/pages/roleio/DeviceTalkButton.h"
#include "widgets/base/ShadowedComponent.h"

#include <functional>

/** The front panel of a device with two talk keys (beltpack, desktop/wallmount station): its picture, two talk
    and two call buttons, two talk-key displays in the main view and four further displays in the alternate
    view, and the spot on the picture that switches the view. Keeps one selected key per view. Only user
    presses reach the notification; the owner's calls change the state silently. Message thread. */
class DeviceTwoKeyPicture : public ShadowedComponent, public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The user selected a key or switched the view; the picture's state is already updated. */
        virtual void OnDeviceButton() = 0;
    };

    /** Where the elements sit, in fractions of the drawn picture (numerators over widthUnits / heightUnits). */
    struct Geometry
    {
        float widthUnits, heightUnits;
        int mainPicture, alternatePicture;
        float talkX1, talkX2, talkY, talkSide;          ///< x over the width, y and side over the height
        float callX1, callX2, callY, callSide;          ///< likewise
        float toggleX, toggleY, toggleW, toggleH;       ///< x over the width, y and height over the height
        bool toggleWidthOfWidth;                        ///< the toggle width is over the width (else the height)
        float displayX1, displayX2, displayY, displayW; ///< x and width over the width, y over the height
        float mainDisplayH, alternateDisplayH, alternateRow2Y;
    };

    ~DeviceTwoKeyPicture() override;

    void SetChannel(int key);
    void SetAltView(bool alternate);

    /** The key selected in the view that is shown. */
    int GetSelectedKey() const noexcept { return m_SelectedKey[m_AltView ? 1 : 0]; }
    int GetSelectedKey(bool alternateView) const noexcept { return m_SelectedKey[alternateView ? 1 : 0]; }
    bool IsAltView() const noexcept { return m_AltView; }

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    DeviceTalkButton& GetTalkButton(int n) noexcept { return n == 1 ? m_Talk1 : m_Talk2; }
    DeviceCallButton& GetCallButton(int n) noexcept { return n == 1 ? m_Call1 : m_Call2; }
    DeviceDisplay1& GetMainDisplay(int n) noexcept { return *m_MainDisplays[n - 1]; }
    DeviceDisplay2& GetAlternateDisplay(int n) noexcept { return *m_AlternateDisplays[n - 1]; }
    const juce::Rectangle<float>& GetPictureArea() const noexcept { return m_PictureArea; }
    const juce::Rectangle<int>& GetViewToggleArea() const noexcept { return m_ViewToggleArea; }
    /** The picture shown now (decoded by this call if it has not been drawn yet). */
    juce::Image GetImage() const;

protected:
    DeviceTwoKeyPicture(const juce::String& name, const Geometry& geometry, std::function<void()> notify);

    /** While set, a press on the view-toggle spot does not switch the view. */
    bool m_AltViewLock = false;

private:
    const Geometry& m_Geometry;
    std::function<void()> m_Notify;
    int m_Picture = -1; ///< drawn from the shared store, decoded on first paint
    juce::Rectangle<float> m_PictureArea;
    DeviceTalkButton m_Talk1;
    DeviceCallButton m_Call1;
    DeviceTalkButton m_Talk2;
    DeviceCallButton m_Call2;
    juce::Rectangle<int> m_ViewToggleArea;
    juce::OwnedArray<DeviceDisplay1> m_MainDisplays;
    juce::OwnedArray<DeviceDisplay2> m_AlternateDisplays;
    int m_SelectedKey[2] = { 0, 0 };
    bool m_AltView = false;

    JUCE_DECLARE_NON_COPYABLE(DeviceTwoKeyPicture)
};

#pragma once

#include "tool/pages/roleio/DeviceCallButton.h"
#include "tool/pages/roleio/DeviceDisplay3.h"
#include "tool/pages/roleio/DeviceDisplay4.h"
#include "tool/pages/roleio/DeviceTalkButton.h"
#include "widgets/buttons/KTextButton.h"

/** The wireless app's screen on the KEY SETS page: two keys in the main view, four on the "Alternate Page",
    chosen by pressing their labels; the drawn screen itself shows the selected key. One selected key per
    view. Only user presses notify. Message thread. */
class DeviceKWLAN : public juce::Component, public juce::Button::Listener, public KButtonBase::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnDeviceButton() = 0;
    };

    explicit DeviceKWLAN(Listener& listener);
    ~DeviceKWLAN() override;

    void SetChannel(int key);
    /** Back to the main view with its stored key, without notifying (another role is shown). */
    void ReturnToMainView();

    int GetSelectedKey() const noexcept { return m_SelectedKey[m_AltView ? 1 : 0]; }
    int GetSelectedKey(bool alternateView) const noexcept { return m_SelectedKey[alternateView ? 1 : 0]; }
    bool IsAltView() const noexcept { return m_AltView; }
    /** The image drawn now: the main view's key, or 2 + the alternate view's key. */
    int GetShownImageIndex() const noexcept { return m_AltView ? 2 + m_SelectedKey[1] : m_SelectedKey[0]; }

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void buttonClicked(KButtonBase* button) override;

    KTextButton& GetAlternatePageButton() noexcept { return m_AlternatePage; }
    DeviceTalkButton& GetTalkButton(int n) noexcept { return m_Talk[n - 1]; }
    DeviceCallButton& GetCallButton(int n) noexcept { return m_Call[n - 1]; }
    DeviceDisplay3& GetMainDisplay(int n) noexcept { return *m_MainDisplays[n - 1]; }
    DeviceDisplay4& GetAlternateDisplay(int n) noexcept { return *m_AlternateDisplays[n - 1]; }
    const juce::Rectangle<float>& GetPictureArea() const noexcept { return m_PictureArea; }

    static constexpr int ImageCount = 6;

private:
    void _ShowView(bool alternate);

    Listener& m_Listener;
    juce::Rectangle<float> m_PictureArea;
    KTextButton m_AlternatePage;
    DeviceTalkButton m_Talk[4];
    DeviceCallButton m_Call[2];
    juce::OwnedArray<DeviceDisplay3> m_MainDisplays;
    juce::OwnedArray<DeviceDisplay4> m_AlternateDisplays;
    int m_SelectedKey[2] = { 0, 0 };
    bool m_AltView = false;

    JUCE_DECLARE_NON_COPYABLE(DeviceKWLAN)
};

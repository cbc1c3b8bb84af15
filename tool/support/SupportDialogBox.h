#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/logo/KorvaneK.h"
#include "widgets/popups/PopupContentBase.h"

/** The page shown while a support request collects its data: a heading, what the user should not do, and
    the animated logo. Its one footer button cancels the collection. Message thread. */
class SupportDialogBox : public PopupContentBase
{
public:
    /** Called when the user cancels. */
    explicit SupportDialogBox(std::function<void()> onCancel);
    ~SupportDialogBox() override;

    juce::String GetTitle() override { return {}; }
    void GetExpectedSize(int maxWidth, int maxHeight, int& width, int& height) override;
    int GetFooterButtonCount() override { return 1; }
    juce::String GetFooterButtonText(int index) override;
    int OnFooterButton(int index) override;
    int GetHelpOverlayID() override { return 9; }
    void OnShow() override;
    void OnClose() override;

    void resized() override;
    void paint(juce::Graphics& g) override;

    KorvaneK& GetLogo() noexcept { return m_Logo; }

    static constexpr int LogoHeight = 95;
    static constexpr int TextColourID = 7;

private:
    juce::TextLayout _Layout(const juce::String& text, float height, juce::Justification justification,
                             float width) const;

    std::function<void()> m_OnCancel;
    KorvaneK m_Logo { "KorvaneK-SupportDlg" };
};

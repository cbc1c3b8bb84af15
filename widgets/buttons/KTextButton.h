#pragma once

#include "widgets/help/HelpHandler.h"
#include "widgets/buttons/KButtonBase.h"

#include <memory>

/** The toolkit's flat text button: a filled rectangle in the colours of its toggle state with a centred
    caption, or a vector icon in place of the caption. A click never changes the state; clicks are ignored
    while the help overlay shows. Message thread. */
class KTextButton : public KButtonBase
{
public:
    /** How an icon path is scaled into the button. */
    enum ScaleModes
    {
        SM_None = 0,
        SM_Fit = 1,
        SM_Width = 2,
        SM_Height = 3,
    };

    KTextButton(const juce::String& caption, int textColourId, int backgroundColourId, int toggledTextColourId,
                int toggledBackgroundColourId, int helpId, bool withShadow);
    ~KTextButton() override;

    bool getToggleState() const override;
    void setToggleState(bool on) override;
    void AdjustWidthForHeight(int height, int margin) override;
    void resized() override;

    /** Replaces the four colour ids (same order as the constructor's) and repaints. */
    void SetColourIDs(int textColourId, int backgroundColourId, int toggledTextColourId, int toggledBackgroundColourId);

    /** Attaches another help id to the button. */
    void SetHelpID(int helpId);

    /** Draws the path instead of the caption (an empty path shows the caption again). */
    void setPath(const juce::Path& icon, int margin, ScaleModes mode);

    class MyButton : public juce::Button
    {
    public:
        explicit MyButton(KTextButton& owner);
        ~MyButton() override;

        void clicked() override;
        void resized() override;
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

        /** Lays the caption out for a size, centred, wrapping at the width. */
        void _LayoutCaption(int width, int height);

        const juce::Font& GetCaptionFont() const { return m_CaptionFont; }
        juce::Point<float> GetCaptionOffset() const { return m_CaptionOffset; }

    private:
        friend class KTextButton;

        KTextButton& m_Owner;
        juce::Font m_CaptionFont;
        juce::GlyphArrangement m_CaptionGlyphs;
        juce::Point<float> m_CaptionOffset;

        JUCE_DECLARE_NON_COPYABLE(MyButton)
    };

    MyButton& GetInnerButton() { return m_Button; }
    const juce::String& GetCaption() const { return m_Caption; }

private:
    juce::String m_Caption;
    juce::Path m_Icon;
    int m_IconMargin = 0;
    ScaleModes m_IconScaleMode = SM_Fit;
    int m_TextColourId;
    int m_BackgroundColourId;
    int m_ToggledTextColourId;
    int m_ToggledBackgroundColourId;
    std::unique_ptr<HelpHandler> m_HelpHandler;
    MyButton m_Button;

    JUCE_DECLARE_NON_COPYABLE(KTextButton)
};

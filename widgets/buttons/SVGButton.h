#pragma once

#include "widgets/help/HelpHandler.h"
#include "widgets/buttons/KButtonBase.h"
#include "widgets/look/KDrawable.h"
#include "widgets/look/KLayoutManager.h"

#include <memory>

/** The toolkit's image button: a single-colour picture of the image store, recoloured by palette id and by
    state, optionally with a caption beside it, a second picture for the "on" state and a background. A click
    never changes the state; plain clicks are ignored while the help overlay shows. Message thread. */
class SVGButton : public KButtonBase
{
public:
    /** Picture without caption. */
    SVGButton(KLayoutManager::MarginType marginType, int imageId, int colourId, int backgroundColourId,
              int toggledColourId, int toggledBackgroundColourId, int helpId);
    /** Caption, with the picture beside it when the image id is not 0. */
    SVGButton(KLayoutManager::MarginType marginType, int imageId, const juce::String& caption, int colourId,
              int backgroundColourId, int toggledColourId, int toggledBackgroundColourId, int helpId);
    /** Two pictures, one per state, without caption and background. */
    SVGButton(KLayoutManager::MarginType marginType, int imageId, int toggledImageId, int colourId, int toggledColourId,
              int helpId);
    ~SVGButton() override;

    bool getToggleState() const override;
    void setToggleState(bool on) override;
    void AdjustWidthForHeight(int height, int margin) override;
    void resized() override;

    /** The inner button that takes the mouse and paints. */
    class MyButton : public juce::Button
    {
    public:
        explicit MyButton(SVGButton& owner);
        ~MyButton() override;

        void clicked(const juce::ModifierKeys& modifiers) override;
        void focusGained(FocusChangeType cause) override;
        void focusLost(FocusChangeType cause) override;
        void mouseMove(const juce::MouseEvent& e) override;
        void mouseExit(const juce::MouseEvent& e) override;
        void enablementChanged() override;
        void buttonStateChanged() override;
        void resized() override;
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

        void _RebuildDrawables();
        void _UpdateDrawablesColours();

        KDrawable* GetPicture() const { return m_Picture.get(); }
        KDrawable* GetToggledPicture() const { return m_ToggledPicture.get(); }
        juce::Colour GetPictureColour() const { return m_PictureColour; }
        juce::Colour GetToggledPictureColour() const { return m_ToggledPictureColour; }
        juce::Point<float> GetCaptionOffset() const { return m_CaptionOffset; }
        const juce::GlyphArrangement& GetCaptionGlyphs() const { return m_CaptionGlyphs; }

    private:
        juce::Colour _StateColour(int colourId);

        SVGButton& m_Owner;
        std::unique_ptr<KDrawable> m_Picture;
        std::unique_ptr<KDrawable> m_ToggledPicture;
        juce::Colour m_PictureColour;
        juce::Colour m_ToggledPictureColour;
        juce::Font m_CaptionFont;
        juce::GlyphArrangement m_CaptionGlyphs;
        juce::Point<float> m_CaptionOffset;

        JUCE_DECLARE_NON_COPYABLE(MyButton)
    };

    MyButton& GetInnerButton() { return m_Button; }
    /** New picture colours for the normal and the toggled state (below 0: the normal one); recolours at once. */
    void SetColourIds(int colourId, int toggledColourId);
    int GetColourId() const { return m_ColourId; }
    const juce::String& GetCaption() const { return m_Caption; }

private:
    friend class MyButton;

    /** Glyphs of the caption laid out centred in the font, wrapping at the width. */
    static void _LayoutCaption(juce::GlyphArrangement& glyphs, const juce::Font& font, const juce::String& caption,
                               float wrapWidth);

    int m_ImageId;
    int m_ToggledImageId;
    juce::String m_Caption;
    int m_ColourId;
    int m_BackgroundColourId;
    int m_ToggledColourId;
    int m_ToggledBackgroundColourId;
    KLayoutManager::MarginType m_MarginType;
    HelpHandler m_HelpHandler;
    MyButton m_Button;

    JUCE_DECLARE_NON_COPYABLE(SVGButton)
};

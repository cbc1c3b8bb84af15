#include "widgets/look/KLabel.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"

#include <cmath>

namespace
{
juce::Font LabelFont()
{
    if (auto* layout = KLayoutManager::GetDefault())
        return layout->m_FontBold;
    return juce::Font(17.5f, juce::Font::bold);
}
} // namespace

KLabel::KLabel() : KLabel(juce::String()) {}

KLabel::KLabel(const juce::String& labelText) : colourID(CPID_WidgetContent_Fg), font(LabelFont()), text(labelText)
{
    setInterceptsMouseClicks(false, false);
    // A new arrangement reserves room for 128 glyphs; a page holds hundreds of labels of a few words, many of
    // them on pages not shown yet. The room is taken when the text is laid out.
    glyphs.clear();
}

juce::Font KLabel::GetChosenFont() const
{
    return useDefaultFont ? LabelFont() : font;
}

void KLabel::_SetArrangement(int width)
{
    glyphs.clear();
    glyphs.addJustifiedText(GetChosenFont(), text, 0.0f, 0.0f, (float) width, justification, 0.0f);
}

void KLabel::resized()
{
    _SetArrangement(getWidth());
}

void KLabel::setFont(const juce::Font& newFont, int maxWidth)
{
    font = newFont;
    if (maxWidth > 0)
    {
        // Shrink in proportion until the integer width fits; glyph metrics are not quite linear, so it may
        // take a few rounds.
        int width = (int) font.getStringWidthFloat(text);
        for (int round = 0; width > maxWidth && round < 32; ++round)
        {
            font.setHeight(font.getHeight() * (float) maxWidth / (float) width);
            width = (int) font.getStringWidthFloat(text);
        }
    }
    useDefaultFont = false;
    _SetArrangement(getWidth());
}

void KLabel::AdjustWidth(int height)
{
    const int width = (int) std::ceil(GetChosenFont().getStringWidthFloat(text)) + 2;
    setBounds(getX(), getY(), width, height);
}

void KLabel::AdjustHeight(int width)
{
    _SetArrangement(width);
    setBounds(getX(), getY(), width, (int) glyphs.getBoundingBox(0, -1, true).getHeight());
}

void KLabel::paint(juce::Graphics& g)
{
    g.setColour(findColour(colourID));
    if (drawFrame)
        g.drawRect(1, 1, juce::jmax(0, getWidth() - 2), juce::jmax(0, getHeight() - 2), 2);

    const juce::Rectangle<float> box = glyphs.getBoundingBox(0, -1, false);
    const int dy = (int) (((float) getHeight() - box.getHeight()) / 2.0f - box.getY());
    glyphs.draw(g, juce::AffineTransform::translation(0.0f, (float) dy));
}

/*
 * Lays out a caption and a fixed-width address editor in one row. The constructor makes this
 * component the editor's report source and adds the label only for a non-empty caption; resized
 * then uses the label's presence to choose between a right-aligned and a centred editor.
 */
#include "widgets/editors/KIPEditorWithLabel.h"

#include "widgets/look/KLayoutManager.h"

#include <cmath>

namespace
{
/** The gap between the caption and the editor. */
constexpr int kCaptionGap = 7;
} // namespace

KIPEditorWithLabel::KIPEditorWithLabel(EditionCallback* callback, const juce::String& caption, int helpId,
                                       EditionCallbackSource*)
    : editor(callback, this), helpHandler(this, helpId)
{
    HelpHandler::PreventTriggerFrom(&editor);
    if (caption.isNotEmpty())
    {
        captionLabel.text = caption;
        captionLabel._SetArrangement(captionLabel.getWidth());
        addAndMakeVisible(captionLabel);
    }
    addAndMakeVisible(editor);
}

KIPEditorWithLabel::~KIPEditorWithLabel() = default;

void KIPEditorWithLabel::SetLabelFont(const juce::Font& font)
{
    captionLabel.setFont(font, 0);
    captionLabel._SetArrangement(captionLabel.getWidth());
}

int KIPEditorWithLabel::GetEditorWidth()
{
    const juce::Font font =
        KLayoutManager::GetDefault() != nullptr ? KLayoutManager::GetDefault()->m_FontRegular : juce::Font(17.5f);
    const int dot = (int) std::ceil(font.getStringWidthFloat("."));
    const int octet = (int) std::ceil(font.getStringWidthFloat("000 "));
    // The final 2 matches the left offset of the fields in KIPEditor::resized. With a dot of 4 and
    // an octet of 37 pixels the result is 12 + 148 + 2 = 162.
    return 3 * dot + 4 * octet + 2;
}

void KIPEditorWithLabel::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int e = GetEditorWidth();
    if (captionLabel.isVisible() && captionLabel.getParentComponent() == this)
    {
        editor.setBounds(W - e, 0, e, H);
        // At W = 300 and e = 162 the editor starts at 138 and the caption ends at 131.
        captionLabel.setBounds(0, 0, W - e - kCaptionGap, H);
    }
    else
    {
        editor.setBounds((W - e) / 2, 0, e, H);
    }
}

/*
 * Shows a laid-out note as a set of child components, one per line of text or bullet. Layout gives
 * each piece its tag and rectangle, and ETV_Renderer::Add takes ownership and places it. The
 * pieces read style and link from the tag each time they are painted or clicked, so the tags must
 * outlive them. A piece without a tag paints nothing and ignores clicks.
 */
#include "widgets/markup/ETV_Renderer.h"

#include "widgets/markup/ETV_Tag.h"
#include "widgets/markup/HTMLEditor_LinkOpener.h"

ETV_RendererBaseItem::ETV_RendererBaseItem(ETV_Tag* tag, juce::Rectangle<int> rectangle)
    : m_pTag(tag), m_Rectangle(rectangle)
{
    if (m_pTag != nullptr && m_pTag->IsInLink())
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void ETV_RendererBaseItem::mouseDown(const juce::MouseEvent&)
{
    // Any button opens a link; outside links a click does nothing.
    if (m_pTag != nullptr && m_pTag->IsInLink())
        HTMLEditor_LinkOpener::Open(m_pTag->GetHRef());
}

void ETV_RendererBaseItem::_PaintBackground(juce::Graphics& g)
{
    if (m_pTag == nullptr)
        return;

    const auto background = m_pTag->m_Style.GetBackgroundColour();

    // A fully transparent colour means no background, so whatever lies behind the piece shows
    // through.
    if (background.getAlpha() != 0)
    {
        g.setColour(background);
        g.fillRect(getLocalBounds());
    }
}

void ETV_RendererBaseItem::paint(juce::Graphics& g)
{
    _PaintBackground(g);
}

//==============================================================================
ETV_RendererText::ETV_RendererText(ETV_Tag* tag, juce::Rectangle<int> rectangle, const juce::String& text)
    : ETV_RendererBaseItem(tag, rectangle), m_Text(text)
{
}

void ETV_RendererText::paint(juce::Graphics& g)
{
    _PaintBackground(g);

    if (m_pTag == nullptr)
        return;

    g.setColour(m_pTag->m_Style.GetTextColour());
    g.setFont(m_pTag->m_Style.GetFont());
    // The last argument lets JUCE end a text that is too wide with an ellipsis.
    g.drawText(m_Text.replaceCharacter('_', ' '), getLocalBounds(), juce::Justification(ETV_Style::JustifyCentredLeft),
               true);
}

//==============================================================================
void ETV_RendererBullet::paint(juce::Graphics& g)
{
    _PaintBackground(g);

    if (m_pTag == nullptr)
        return;

    // The dot is a third of the width and centred both ways: a piece 12 wide and 20 high gets a
    // dot of 4 at (4, 8).
    const int diameter = getWidth() / 3;
    g.setColour(m_pTag->m_Style.GetTextColour());
    g.fillEllipse((float) (getWidth() - diameter) * 0.5f, (float) (getHeight() - diameter) * 0.5f, (float) diameter,
                  (float) diameter);
}

//==============================================================================
ETV_Renderer::~ETV_Renderer()
{
    DeleteItems();
}

void ETV_Renderer::Add(ETV_RendererBaseItem* item)
{
    // From here on the array owns the item, so the caller must not delete it.
    m_Items.add(item);
    addAndMakeVisible(item);
    item->setBounds(item->m_Rectangle);
}

void ETV_Renderer::DeleteItems()
{
    // The items are detached while they still exist; clear() then deletes them, and pointers
    // obtained through GetItems() become invalid.
    for (auto* item : m_Items)
        removeChildComponent(item);

    m_Items.clear();
}

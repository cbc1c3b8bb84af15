#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ETV_Tag;

/** One shown piece of a laid-out note: a line of text or a bullet, placed by layout. A click on a piece of a
    link opens the link's target, with any mouse button. Message thread only. */
class ETV_RendererBaseItem : public juce::Component
{
public:
    ETV_RendererBaseItem(ETV_Tag* tag, juce::Rectangle<int> rectangle);

    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics&) override {}

    ETV_Tag* m_pTag;                  ///< the node shown, not owned
    juce::Rectangle<int> m_Rectangle; ///< the place layout gave, before the viewer's offsets

protected:
    void _PaintBackground(juce::Graphics& g);
};

/** One line of a text run; "_" (a non-breaking space) is shown as a blank. */
class ETV_RendererText : public ETV_RendererBaseItem
{
public:
    ETV_RendererText(ETV_Tag* tag, juce::Rectangle<int> rectangle, const juce::String& text);

    void paint(juce::Graphics& g) override;

    juce::String m_Text;
};

/** The bullet of one list item. */
class ETV_RendererBullet : public ETV_RendererBaseItem
{
public:
    using ETV_RendererBaseItem::ETV_RendererBaseItem;

    void paint(juce::Graphics& g) override;
};

/** The component that receives the pieces of one layout, in creation order, as visible children. */
class ETV_Renderer : public juce::Component
{
public:
    ETV_Renderer() = default;
    ~ETV_Renderer() override;

    /** Takes the item: it becomes a visible child placed at its rectangle. */
    void Add(ETV_RendererBaseItem* item);

    /** Removes and deletes every item. */
    void DeleteItems();

    const juce::OwnedArray<ETV_RendererBaseItem>& GetItems() const { return m_Items; }

private:
    juce::OwnedArray<ETV_RendererBaseItem> m_Items;
};

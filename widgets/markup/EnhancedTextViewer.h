#pragma once

#include "widgets/markup/ETV_Parser.h"
#include "widgets/markup/ETV_Renderer.h"
#include "widgets/markup/ETV_ResourceCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Shows one note-markup text in a scrollable view. It lays the text out at a fraction of the available width
    and widens it until the text fits the view's height, then centres the block horizontally (and vertically
    when asked). Images named by the text load in the background; the view lays out again when one arrives.
    Message thread only.
*/
class EnhancedTextViewer : public juce::Component, public juce::ChangeListener
{
public:
    /** The view's content: the shown lines and bullets as child items, with backgrounds, rules and images
        painted beneath them. */
    class ContentComponent : public ETV_Renderer
    {
    public:
        void paint(juce::Graphics& g) override;

        ETV_Tag* m_pRoot = nullptr; ///< the parser's root, not owned
        int m_XOffset = 0;
        int m_YOffset = 0;
    };

    /** widthRatio: the first layout width as a fraction of the available width. */
    explicit EnhancedTextViewer(float widthRatio);
    ~EnhancedTextViewer() override;

    void SetCentreVertically(bool centre);

    /** Replaces the shown text. */
    void SetContent(const juce::String& text);

    void resized() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    const ETV_Parser& GetParser() const { return m_Parser; }
    ETV_ResourceCache& GetCache() { return *m_pCache; }
    ContentComponent& GetContent() { return *m_pContent; }
    juce::Viewport& GetViewport() { return *m_pViewport; }
    /** The width of the last layout. */
    int GetLayoutWidth() const { return m_LayoutWidth; }

    /** The longest content laid out; a longer text is cut off. */
    static constexpr int MaxContentHeight = 10000;

private:
    void _PlaceItems(int layoutWidth);

    float m_WidthRatio;
    ETV_Style m_DefaultStyle;
    std::unique_ptr<ETV_ResourceCache> m_pCache; // built before the parser, which hands it to every tag
    ETV_Parser m_Parser;
    std::unique_ptr<ContentComponent> m_pContent;
    std::unique_ptr<juce::Viewport> m_pViewport;
    bool m_CentreVertically = false;
    int m_LayoutWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EnhancedTextViewer)
};

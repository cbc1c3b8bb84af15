#pragma once

#include "widgets/markup/HTMLEditor_Document.h"
#include "widgets/markup/HTMLEditor_LayoutEngine.h"
#include "widgets/markup/IHTMLEditor_ResourceCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A read-only view of one HTML-subset text (message-box bodies, help bubbles, hints, news, licence texts):
    laid out by its own engine, with a thin vertical scroll bar when the text is taller than the view, links that
    open web and mail targets, and an optional caret. Message thread only.
*/
class HTMLEditor : public juce::Component, public juce::ChangeListener, public juce::ScrollBar::Listener
{
public:
    /** Told about the scroll position only. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The text was scrolled to its end (again on every move that ends there). */
        virtual void OnHTMLEditorScrolledToEnd() = 0;
    };

    /** The cache and the listener are borrowed and may be null; every owner of this system passes no caret. */
    HTMLEditor(IHTMLEditor_ResourceCache* resourceCache, bool showCaret, Listener* listener);
    ~HTMLEditor() override;

    /** Shows a new text: parses it with `style` (unless a DOM already exists) and lays it out. */
    void SetDocument(const juce::String& text);

    /** Shows a new text parsed afresh with the current `style`, whatever DOM the viewer held before. */
    void SetDocumentAndCreateDOM(const juce::String& text);

    /** A size for the text at most `width` wide whose height-to-width ratio comes near `aspectRatio` (a ratio
        below 0 asks for the natural size at that width). */
    void GetSizeForWidthAndAspectRatio(int width, float aspectRatio, int& resultWidth, int& resultHeight);

    IHTMLEditor_ResourceCache* GetResourceCache() const { return resourceCache; }
    juce::ScrollBar& GetScrollBar() { return scrollBar; }
    const HTMLEditor_Position& GetCaretPosition() const { return caretPosition; }

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void scrollBarMoved(juce::ScrollBar* scrollBarThatHasMoved, double newRangeStart) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    HTMLEditor_Document document;
    HTMLEditor_LayoutEngine layout;
    HTMLEditor_Style style;
    bool centreVertically = false;

private:
    void _RebuildLayout();
    void _LayOutAt(float width, float height, bool centre);
    juce::Point<int> _LaidOutSize() const;
    /** A mouse position in the coordinates the layout painted in (the content's shift undone). */
    juce::Point<float> _ToContent(juce::Point<float> position) const;
    void _MoveCaret(const HTMLEditor_Position& position);
    HTMLEditor_Position _Neighbour(const HTMLEditor_Position& position, bool forwards);

    bool caretMode;
    Listener* listener;
    IHTMLEditor_ResourceCache* resourceCache;
    std::unique_ptr<juce::CaretComponent> caret;
    HTMLEditor_Position caretPosition;
    juce::ScrollBar scrollBar { true };
    juce::Range<float> visibleRange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HTMLEditor)
};

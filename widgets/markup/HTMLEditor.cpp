/*
 * Ties a parsed document, its layout and a scroll bar into one view. A new text, a new size or a
 * change message from the resource cache leads to _RebuildLayout, which lays out the tree and
 * decides whether the scroll bar shows. Painting and mouse handling then read that visibility as
 * shared state: it says whether the content is scrolled or shifted sideways. Painting must come
 * before hit testing, since links and caret positions are found through the boxes left by the last
 * paint.
 */
#include "widgets/markup/HTMLEditor.h"

#include <cmath>

namespace
{
constexpr int s_ScrollBarWidth = 10;
constexpr float s_ContentShift = 5.0f; // centres the narrower content while no scroll bar is shown
} // namespace

HTMLEditor::HTMLEditor(IHTMLEditor_ResourceCache* cache, bool showCaret, Listener* listenerToUse)
    : caretMode(showCaret), listener(listenerToUse), resourceCache(cache)
{
    document.owner = this;

    if (resourceCache != nullptr)
        resourceCache->addChangeListener(this);

    // With auto-hide off, visibility follows only the setVisible calls in _RebuildLayout, so
    // isVisible() can stand for "the text is taller than the view" throughout this class.
    scrollBar.setAutoHide(false);
    scrollBar.setWantsKeyboardFocus(true);
    scrollBar.addListener(this);
    addChildComponent(scrollBar);

    if (caretMode)
    {
        setMouseCursor(juce::MouseCursor::IBeamCursor);
        setWantsKeyboardFocus(true);
        caret.reset(getLookAndFeel().createCaretComponent(this));
        caret->setVisible(true);
        addAndMakeVisible(*caret);
    }
}

HTMLEditor::~HTMLEditor()
{
    // The cache is borrowed, so it must still exist when the viewer is destroyed.
    if (resourceCache != nullptr)
        resourceCache->removeChangeListener(this);

    scrollBar.removeListener(this);
}

void HTMLEditor::SetDocument(const juce::String& text)
{
    document.Set(text);

    // Set has just dropped the old tree, so the new one is built here with the style as it is now.
    if (document.root == nullptr)
        document.CreateDOM(style);

    _RebuildLayout();
}

void HTMLEditor::SetDocumentAndCreateDOM(const juce::String& text)
{
    document.Set(text);
    document.CreateDOM(style);
    _RebuildLayout();
}

void HTMLEditor::_LayOutAt(float width, float height, bool centre)
{
    layout.RecalcLayout(document.root.get(), caretMode, width, height, centre);
}

juce::Point<int> HTMLEditor::_LaidOutSize() const
{
    if (layout.rootBlock == nullptr)
        return {};

    const auto& bounds = layout.rootBlock->absoluteBounds;
    // These are the right and bottom edges measured from the origin, not the block's own size: a
    // block at x 20 that is 300 wide gives 320.
    return { (int) (bounds.getX() + bounds.getWidth()), (int) (bounds.getY() + bounds.getHeight()) };
}

void HTMLEditor::_RebuildLayout()
{
    if (document.root == nullptr)
    {
        repaint();
        return;
    }

    // The content is always laid out narrower than the view, leaving room for the scroll bar.
    _LayOutAt((float) (getWidth() - s_ScrollBarWidth), (float) getHeight(), centreVertically);

    const int contentHeight = _LaidOutSize().y;

    if (contentHeight > getHeight())
    {
        // Content 900 high in a view of 300 gives limits 0 to 900, a shown range of 0 to 300 and
        // steps of 100. Every new layout of tall content therefore goes back to the top, and
        // without a notification the listener is not told of it.
        scrollBar.setRangeLimits(0.0, (double) contentHeight, juce::dontSendNotification);
        scrollBar.setCurrentRange(0.0, (double) getHeight(), juce::dontSendNotification);
        scrollBar.setSingleStepSize((double) (getHeight() / 3));
        scrollBar.setVisible(true);

        // JUCE expects a component to be on screen before it takes the focus, and a layout may run
        // earlier than that.
        if (scrollBar.isShowing())
            scrollBar.grabKeyboardFocus();
    }
    else
    {
        scrollBar.setVisible(false);
    }

    repaint();
}

void HTMLEditor::GetSizeForWidthAndAspectRatio(int width, float aspectRatio, int& resultWidth, int& resultHeight)
{
    if (document.root == nullptr)
    {
        resultWidth = 10;
        resultHeight = 20;
        repaint();
        return;
    }

    // Measuring uses the viewer's own layout object, which keeps the last measured width until
    // _RebuildLayout runs again.
    auto measureAt = [&](float layoutWidth) {
        _LayOutAt(layoutWidth, 0.0f, false);
        const auto size = _LaidOutSize();
        // The bar's width is added back, so the result is a size for the whole view. It also keeps
        // the divisor in ratioNow above zero when nothing was laid out.
        resultWidth = size.x + s_ScrollBarWidth;
        resultHeight = size.y;
    };

    auto ratioNow = [&] { return (float) resultHeight / (float) resultWidth; };

    const float firstWidth = (float) (width - s_ScrollBarWidth);
    measureAt(firstWidth);

    // A ratio of 0 has no width that reaches it; below 0 means "the natural size".
    if (aspectRatio > 0.0f && std::abs(ratioNow() - aspectRatio) >= 0.1f)
    {
        // The new width scales with the ratio just measured. With width 200 the first layout is
        // 190 wide; if that gives 200 by 100, the ratio is 0.5, and a wanted ratio of 1.0 leads to
        // 0.5 / 1.0 * 0.5 * 190 = 47.5, cut to 47.
        const float secondWidth = std::trunc(ratioNow() / aspectRatio * 0.5f * firstWidth);
        measureAt(secondWidth);

        // One more correction at most, so a call costs up to three layouts and returns the last
        // one even if it is still off the ratio.
        if (std::abs(ratioNow() - aspectRatio) >= 0.1f)
            measureAt(std::trunc(secondWidth * ratioNow() / aspectRatio * 0.5f));
    }

    repaint();
}

void HTMLEditor::resized()
{
    scrollBar.setBounds(getWidth() - s_ScrollBarWidth, 0, s_ScrollBarWidth, getHeight());
    _RebuildLayout();
}

juce::Point<float> HTMLEditor::_ToContent(juce::Point<float> position) const
{
    return { position.x - (scrollBar.isVisible() ? 0.0f : s_ContentShift), position.y };
}

void HTMLEditor::paint(juce::Graphics& g)
{
    // The vertical offset goes to the blocks as a range and is not put into the graphics origin;
    // only the sideways shift is.
    const float offset = scrollBar.isVisible() ? (float) scrollBar.getCurrentRangeStart() : 0.0f;
    visibleRange = { offset, juce::jmax(offset + (float) getHeight(), offset) };

    if (document.root == nullptr || layout.rootBlock == nullptr)
        return;

    // Boxes scrolled out of view must not keep answering link and caret hits.
    document.root->cleanupPaintBounds();

    juce::Graphics::ScopedSaveState state(g);
    g.setOrigin({ scrollBar.isVisible() ? 0 : (int) s_ContentShift, 0 });
    layout.rootBlock->paint(g, visibleRange);
}

void HTMLEditor::mouseMove(const juce::MouseEvent& event)
{
    if (caretMode)
        return; // keeps the I-beam

    // The tree only ever sets the hand cursor, so the normal one has to be restored first or the
    // hand would stay after leaving a link.
    setMouseCursor(juce::MouseCursor::NormalCursor);

    if (document.root != nullptr)
        document.root->mouseMove(_ToContent(event.position), *this);
}

void HTMLEditor::mouseDown(const juce::MouseEvent& event)
{
    if (document.root == nullptr)
        return;

    const auto position = _ToContent(event.position);

    if (! caretMode)
    {
        document.root->mouseDown(position);
        return;
    }

    HTMLEditor_Position found;
    // A click that hits nothing leaves the position at its defaults, and the caret then belongs to
    // no item.
    document.root->GetPositionAt((int) position.x, (int) position.y, found);
    _MoveCaret(found);
}

void HTMLEditor::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (scrollBar.isVisible())
        scrollBar.mouseWheelMove(event.getEventRelativeTo(&scrollBar), wheel);
    else
        juce::Component::mouseWheelMove(event, wheel); // lets an enclosing view scroll
}

void HTMLEditor::scrollBarMoved(juce::ScrollBar* moved, double)
{
    // With content 900 high and a view of 300, the ends meet once the range starts at 600.
    if (moved == &scrollBar && listener != nullptr
        && (juce::int64) scrollBar.getCurrentRange().getEnd() == (juce::int64) scrollBar.getRangeLimit().getEnd())
        listener->OnHTMLEditorScrolledToEnd();

    // Scrolling needs no new layout, because paint reads the offset from the bar.
    repaint();
}

void HTMLEditor::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // Images that arrived later are measured and drawn now.
    if (document.root == nullptr)
        document.CreateDOM(style);

    _RebuildLayout();
}

void HTMLEditor::_MoveCaret(const HTMLEditor_Position& position)
{
    caretPosition = position;

    // The box is in content coordinates, so the shift that _ToContent takes off is put back: x 40
    // becomes 45 while the bar is hidden.
    if (caret != nullptr)
        caret->setCaretPosition(
            position.box.translated(scrollBar.isVisible() ? 0.0f : s_ContentShift, 0.0f).toNearestInt());
}

HTMLEditor_Position HTMLEditor::_Neighbour(const HTMLEditor_Position& position, bool forwards)
{
    auto* item = position.item;

    if (item == nullptr)
        return {};

    // In a word of five characters, index 4 moving forwards gives 5, which is out of range and
    // leads on to the next atom. An atom without character boxes is left at once.
    const int next = position.indexInItem + (forwards ? 1 : -1);

    if (juce::isPositiveAndBelow(next, item->charBoxes.size()))
        return { item->charPositions[next], item->charBoxes[next] + item->paintBounds.getPosition(), item, next };

    // Past the item's end: the nearest atom before (or after) it, through the siblings and then the ancestors.
    for (auto* from = item; from->parent != nullptr; from = from->parent)
    {
        auto& siblings = from->parent->children;
        const int index = siblings.indexOf(from);

        for (int i = index + (forwards ? 1 : -1); i >= 0 && i < siblings.size(); i += forwards ? 1 : -1)
        {
            auto* atom = forwards ? siblings[i]->GetFirstNotContainer() : siblings[i]->GetLastNotContainer();

            // Empty elements and images hold no atom, so the caret passes over them.
            if (atom == nullptr)
                continue;

            if (atom->charBoxes.isEmpty())
                return { atom->start, atom->paintBounds, atom, 0 }; // without character boxes: the whole atom

            const int last = forwards ? 0 : atom->charBoxes.size() - 1;
            return { atom->charPositions[last], atom->charBoxes[last] + atom->paintBounds.getPosition(), atom, last };
        }
    }

    // At either end of the document the caret stays where it is.
    return position;
}

bool HTMLEditor::keyPressed(const juce::KeyPress& key)
{
    if (! caretMode || document.root == nullptr || key.getModifiers().isAnyModifierKeyDown())
        return false;

    const int code = key.getKeyCode();
    const bool isArrow = code == juce::KeyPress::upKey || code == juce::KeyPress::downKey
                         || code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey;

    if (! isArrow)
        return false;

    HTMLEditor_Position next;

    // Until a click has placed the caret in an item, the arrows have no starting point.
    if (caretPosition.item != nullptr)
    {
        const auto& box = caretPosition.box;

        if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        {
            // Vertical moves probe one pixel beyond the box at its left edge: a box from y 20 to
            // 36 asks for the character at 19 or 37.
            const int y = code == juce::KeyPress::upKey ? (int) box.getY() - 1 : (int) box.getBottom() + 1;
            document.root->GetPositionAt((int) box.getX(), y, next);
        }
        else
        {
            next = _Neighbour(caretPosition, code == juce::KeyPress::rightKey);
        }
    }

    _MoveCaret(next);
    return false; // the key goes on to the parents as well
}

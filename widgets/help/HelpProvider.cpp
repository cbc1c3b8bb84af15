/*
 * Runs the help layer: finds which registered widget a long press means, fills the layer with
 * bubbles and places them. The three ways in, a held press, an overlay id and the id labels, share
 * one path: the old bubbles are deleted, new ones added, resized() lays them out and _ShowLayer
 * fades the layer in. Bubbles point at their handler and are given the help file, so they must go
 * before the file does, and a dying handler detaches them. A pending press lives in the timer,
 * m_PressTime and the chosen index and depth, which mouseDown sets.
 */
#include "widgets/help/HelpProvider.h"

#include "foundation/WorkingModeMonitor.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/look/KLayoutManager.h"

#include <limits>

namespace
{
constexpr int kEdge = 4; // bubbles keep this far from the layer's edges
constexpr int kViewerMeasureWidth = 1200;
constexpr int kCompactWidth = 40;
constexpr int kCompactHeight = 30;
constexpr int kCompactLaidOutWidth = 80;
constexpr int kCompactLaidOutHeight = 40;
constexpr int kParkedBelow = 104; // parked bubbles lie this far below the usable area
// Each side loses this much before two bubbles are compared, so neighbours may overlap by up to 16
// pixels and still count as apart.
constexpr int kOverlapInset = 8;
const juce::Colour kBubbleTextColour { 0xffe6e6e6 };
const juce::Colour kBubbleOutline { 0xff8a9699 };
const char* const kMissingText = "[Missing text]";
// Must match the name HelpHandler::PreventTriggerFrom sets; its presence alone counts.
const char* const kNoHelpProperty = "NOHELP";

int AncestorCount(const juce::Component* component)
{
    int count = 0;
    for (auto* parent = component->getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        ++count;
    return count;
}

/** True when the component lies wholly inside each of its ancestors (nothing scrolled or cut away). */
bool LiesInsideEveryAncestor(const juce::Component& component)
{
    int x = component.getX(), y = component.getY();
    const int w = component.getWidth(), h = component.getHeight();
    // x and y are moved into each next ancestor's coordinates: a child at 10 in a parent at -20
    // passes the parent, then stands at -10 in the grandparent and fails.
    for (auto* child = &component; auto* parent = child->getParentComponent(); child = parent)
    {
        if (x < 0 || y < 0 || x + w > parent->getWidth() || y + h > parent->getHeight())
            return false;
        x += parent->getX();
        y += parent->getY();
    }
    return true;
}

juce::ComponentAnimator* Animator()
{
    auto* layout = KLayoutManager::GetDefault();
    return layout != nullptr ? &layout->m_Animator : nullptr;
}
} // namespace

HelpProvider* HelpProvider::m_pInstance = nullptr;

//==============================================================================
HelpProvider::MyBubble::MyBubble(IHTMLEditor_ResourceCache* resourceCache, HelpHandler* handler,
                                 const juce::String& text, bool compact)
    : m_Handler(handler), m_Viewer(resourceCache, false, nullptr), m_Compact(compact)
{
    if (m_Handler != nullptr)
        m_Handler->m_Bubbles.addIfNotAlreadyThere(this);

    m_Viewer.style = HTMLEditor_Style(16, kBubbleTextColour);
    m_Viewer.centreVertically = true;
    addChildComponent(m_Viewer);
    m_Viewer.SetDocument(text);

    // Measuring needs the style and document set above. Text of 200 by 40 gives a full size of 230
    // by 70, which the layer's resized() starts from on each pass.
    int width = 0, height = 0;
    m_Viewer.GetSizeForWidthAndAspectRatio(kViewerMeasureWidth, -1.0f, width, height);
    m_FullWidth = width + 2 * m_Margin;
    m_FullHeight = height + 2 * m_Margin;

    m_Viewer.setVisible(! m_Compact);
    if (m_Compact)
        setSize(kCompactWidth, kCompactHeight);
    else
        setSize(m_FullWidth, m_FullHeight);
}

HelpProvider::MyBubble::~MyBubble()
{
    if (m_Handler != nullptr)
        m_Handler->m_Bubbles.removeFirstMatchingValue(this);
}

void HelpProvider::MyBubble::resized()
{
    m_Viewer.setBounds(m_Margin, m_Margin, getWidth() - 2 * m_Margin, getHeight() - 2 * m_Margin);
}

// A widget centre beyond the box edge is brought 7 pixels inside it: in a bubble 200 wide the box
// runs from 9 to 191, so a centre at 230 gives 184 and one at -20 gives 16. Without a widget or
// parent the start is 0, which also gives 16.
int HelpProvider::MyBubble::GetArrowX() const
{
    const int c = (int) (m_Margin * 0.6);
    const int d = c + juce::jmax(0, getWidth() - 2 * c);
    int e = 0;
    if (m_Handler != nullptr && m_Handler->GetComponent() != nullptr && getParentComponent() != nullptr)
    {
        auto* widget = m_Handler->GetComponent();
        const auto a = getParentComponent()->getLocalPoint(widget, juce::Point<int>());
        const auto b = getParentComponent()->getLocalPoint(widget, juce::Point<int>(widget->getWidth(), 0));
        e = juce::jmin(a.x, b.x) + std::abs(b.x - a.x) / 2 - getX();
    }
    if (e > d)
        e = d - m_ArrowHalfWidth;
    else if (e < c)
        e = c + m_ArrowHalfWidth;
    return e;
}

juce::Path HelpProvider::MyBubble::GetOutline() const
{
    const float c = (float) (int) (m_Margin * 0.6);
    const float d = c + (float) juce::jmax(0, getWidth() - 2 * (int) c);
    const float f = c + (float) juce::jmax(0, getHeight() - 2 * (int) c);
    const float e = (float) GetArrowX();
    const float a = (float) m_ArrowHalfWidth;

    juce::Path path;
    path.setUsingNonZeroWinding(true);
    if (m_ArrowSide == 1)
    {
        path.startNewSubPath(c, c);
        path.lineTo(e - a, c);
        path.lineTo(e, 0.0f);
        path.lineTo(e + a, c);
        path.lineTo(d, c);
        path.lineTo(d, f);
        path.lineTo(c, f);
        path.closeSubPath();
    }
    else if (m_ArrowSide == 0)
    {
        path.startNewSubPath(c, c);
        path.lineTo(d, c);
        path.lineTo(d, f);
        path.lineTo(e + a, f);
        path.lineTo(e, f + c);
        path.lineTo(e - a, f);
        path.lineTo(c, f);
        path.lineTo(c, c);
        path.closeSubPath();
    }
    return path;
}

void HelpProvider::MyBubble::paint(juce::Graphics& g)
{
    if (m_Handler == nullptr)
        return;

    const juce::Path outline = GetOutline();
    juce::DropShadow(juce::Colours::black.withAlpha((juce::uint8) 0x99), 3, { 0, 2 }).drawForPath(g, outline);
    g.setColour(findColour(CPID_Popup_SemiTransparentBackground));
    g.fillPath(outline);
    g.setColour(kBubbleOutline);
    g.strokePath(outline, juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    if (m_Compact)
    {
        g.setColour(juce::Colours::orange);
        g.drawText("ID:" + juce::String(m_Handler->GetHelpId()), getLocalBounds(), juce::Justification::centred, false);
    }
}

//==============================================================================
HelpProvider::HelpProvider() : SharedTimer("HelpProvider")
{
    // From here on new handlers register themselves, so the layer has to exist before the widgets
    // that need help; those built earlier are not picked up.
    m_pInstance = this;
    setWantsKeyboardFocus(true);
}

HelpProvider::~HelpProvider()
{
    // The shell relies on handlers finding no layer once it is gone.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    // The order matters from here: no timer or fade may call a layer half destroyed, and the
    // bubbles go while the help file their viewers were given still exists.
    stop();
    if (auto* animator = Animator())
        animator->cancelAnimation(this, false);
    _DeleteBubbles();
    // Label requests still queued by ShowIDsOverlay hold a weak reference and find null from here
    // on.
    masterReference.clear();
    // The components may outlive the layer and would then call a deleted listener.
    for (auto* handler : m_Handlers)
        if (auto* component = handler->GetComponent())
            component->removeMouseListener(this);
    m_Handlers.clear();
    m_HelpFile.reset();
}

void HelpProvider::_Register(HelpHandler* handler)
{
    if (m_Handlers.contains(handler))
        return;
    m_Handlers.add(handler);
    // With true, presses on nested children arrive too, so one press reaches the layer once for
    // each registered component around it.
    handler->GetComponent()->addMouseListener(this, true);
}

void HelpProvider::_Unregister(HelpHandler* handler)
{
    if (! m_Handlers.contains(handler))
        return;
    m_Handlers.removeFirstMatchingValue(handler);
    // A widget's mouse must not reach a layer that may go before it; another handler of the same component
    // keeps the registration.
    auto* component = handler->GetComponent();
    // JUCE holds a listener once per component however often it is added, so a single removal
    // would cut off the other handlers too.
    for (auto* other : m_Handlers)
        if (other->GetComponent() == component)
            return;
    if (component != nullptr)
        component->removeMouseListener(this);
}

void HelpProvider::ReplaceHelpDataFile(HelpDataFile* helpFile)
{
    // Comes before the file changes, as the viewers were given a pointer to the old one.
    _DeleteBubbles();
    if (helpFile == m_HelpFile.get())
        return; // the file held already: nothing to delete
    m_HelpFile.reset(helpFile);
}

void HelpProvider::_DeleteBubbles()
{
    m_Bubbles.clear();
}

HelpProvider::MyBubble* HelpProvider::_AddBubble(HelpHandler* handler, const juce::String& text, bool compact)
{
    auto* bubble = new MyBubble(m_HelpFile.get(), handler, text, compact);
    m_Bubbles.add(bubble);
    addAndMakeVisible(bubble);
    return bubble;
}

//==============================================================================
void HelpProvider::_CancelPress()
{
    stop();
    m_PressTime = 0;
}

void HelpProvider::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
        return;
    if (! IsArmed())
        m_ChosenDepth = -1; // a new press; later deliveries of the same press keep the choice

    if (isVisible())
    {
        _Hide();
        return;
    }

    // The component under the mouse, not the one listened to, so repeated deliveries of a press
    // reach the same choice.
    auto* pressed = event.originalComponent;
    for (int i = 0; i < m_Handlers.size(); ++i)
    {
        auto* handler = m_Handlers.getUnchecked(i);
        auto* component = handler->GetComponent();
        if (handler->GetHelpId() <= 0 || component == nullptr || ! component->isShowing())
            continue;

        bool reached = false;
        bool blocked = false;
        // Climbs from the pressed component to the handler's. The handler's own component is
        // tested before the property, so marking it blocks the help of widgets around it but not
        // its own.
        for (auto* c = pressed; c != nullptr; c = c->getParentComponent())
        {
            if (c == component)
            {
                reached = true;
                break;
            }
            if (c->getProperties().contains(kNoHelpProperty))
            {
                blocked = true;
                break;
            }
        }
        if (! reached || blocked)
            continue;

        // The depth is stored plus one, so a later handler has to lie strictly deeper: after one
        // at depth 3 stores 4, another at 3 loses and one at 5 wins. Of several handlers on one
        // component the first registered is kept.
        const int depth = AncestorCount(component);
        if (depth >= m_ChosenDepth)
        {
            m_ChosenHandler = i;
            m_ChosenDepth = depth + 1;
        }
        // The counter can be 0, which would read as no press.
        m_PressTime = juce::jmax((juce::uint32) 1, juce::Time::getMillisecondCounter());
        startSingleShot(s_LongPressMs);
    }
}

void HelpProvider::mouseDrag(const juce::MouseEvent& event)
{
    if (event.getDistanceFromDragStart() >= 1)
        _CancelPress();
}

void HelpProvider::mouseUp(const juce::MouseEvent&)
{
    if (IsArmed())
        _CancelPress();
}

bool HelpProvider::keyPressed(const juce::KeyPress&)
{
    _CancelPress();
    return true;
}

void HelpProvider::sharedTimerCallback()
{
    // Hide() clears the press without stopping the timer, so a late call has to be dropped here.
    if (m_PressTime == 0)
        return;
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;
    _ShowHelpBubble();
}

void HelpProvider::_ShowHelpBubble()
{
    if (m_HelpFile == nullptr || ! juce::isPositiveAndBelow(m_ChosenHandler, m_Handlers.size()))
        return;
    _DeleteBubbles();
    auto* handler = m_Handlers.getUnchecked(m_ChosenHandler);
    auto item = m_HelpFile->FindHelpItem(handler->GetHelpId());
    if (item == nullptr || item->bubbleText.isEmpty())
        return;
    _AddBubble(handler, item->bubbleText, false);
    // Adding children does not resize the layer, so the layout is asked for here; it comes before
    // showing so that the bubbles fade in at their final places.
    resized();
    _ShowLayer();
}

//==============================================================================
void HelpProvider::ShowOverlay(int overlayId)
{
    if (m_pInstance != nullptr)
        m_pInstance->_ShowOverlay(overlayId);
}

void HelpProvider::_ShowOverlay(int overlayId)
{
    _DeleteBubbles();
    if (m_HelpFile == nullptr || overlayId < 0)
        return;
    auto description = m_HelpFile->FindOverlayDescription(overlayId);
    if (description == nullptr || description->helpIds.isEmpty())
        return;

    for (int helpId : description->helpIds)
    {
        if (helpId == 0)
            continue;
        // Each entry of the list gets at most one bubble, for the first registered widget with
        // that id that is wholly in sight. The search ends there even if the item has no overlay
        // text.
        for (auto* handler : m_Handlers)
        {
            auto* component = handler->GetComponent();
            if (handler->GetHelpId() != helpId || component == nullptr || ! component->isShowing()
                || component->getParentComponent() == nullptr || ! LiesInsideEveryAncestor(*component))
                continue;
            auto item = m_HelpFile->FindHelpItem(helpId);
            if (item != nullptr && item->overlayText.isNotEmpty())
                _AddBubble(handler, item->overlayText, false);
            break;
        }
    }
    resized();
    _ShowLayer();
}

void HelpProvider::ShowIDsOverlay(juce::Component* component)
{
    auto* layer = m_pInstance;
    if (layer == nullptr)
        return;
    const auto* monitor = WorkingModeMonitor::m_pInstance;
    if (monitor == nullptr || monitor->GetWorkingMode() < WM_Test)
        return;

    juce::WeakReference<HelpProvider> weakLayer(layer);
    juce::Component::SafePointer<juce::Component> safeComponent(component);
    juce::MessageManager::callAsync([weakLayer, safeComponent] {
        if (auto* target = weakLayer.get(); target != nullptr && safeComponent != nullptr)
            target->_ShowIDs(safeComponent.getComponent());
    });
}

void HelpProvider::_ShowIDs(juce::Component* root)
{
    _DeleteBubbles();
    if (m_HelpFile == nullptr)
        return;
    for (auto* handler : m_Handlers)
    {
        auto* component = handler->GetComponent();
        // Of the ids, -1 alone is left out here, while a long press needs one above 0. isParentOf
        // takes children at any depth but not root itself.
        if (handler->GetHelpId() == -1 || component == nullptr || ! component->isShowing()
            || ! root->isParentOf(component))
            continue;
        // Checks the direct parent alone, so a widget cut off further up still gets a label;
        // resized() parks that label when the widget's centre lies outside the layer's usable
        // area.
        auto* parent = component->getParentComponent();
        if (parent == nullptr || component->getX() < 0 || component->getY() < 0
            || component->getRight() > parent->getWidth() || component->getBottom() > parent->getHeight())
            continue;
        auto item = m_HelpFile->FindHelpItem(handler->GetHelpId());
        const juce::String text =
            item != nullptr && item->bubbleText.isNotEmpty() ? item->bubbleText : juce::String(kMissingText);
        _AddBubble(handler, text, true);
    }
    resized();
    _ShowLayer();
}

//==============================================================================
void HelpProvider::Hide()
{
    if (m_pInstance != nullptr)
        m_pInstance->_Hide();
}

void HelpProvider::Quieten()
{
    if (m_pInstance == nullptr)
        return;
    m_pInstance->stop();
    m_pInstance->_Hide();
}

void HelpProvider::_Hide()
{
    m_PressTime = 0;
    // The fade runs on a temporary picture of the layer (the true argument), so the layer itself
    // can be hidden at once and IsShowing turns false before the fade ends. The bubbles stay
    // allocated until the next _DeleteBubbles.
    if (isShowing())
        if (auto* animator = Animator())
            animator->animateComponent(this, getBounds(), 0.0f, s_FadeMs, true, 1.0, 1.0);
    setVisible(false);
}

void HelpProvider::_ShowLayer()
{
    // An opaque layer is left as it is, so new bubbles appear without a second fade. Otherwise
    // alpha drops to 0 before setVisible, or a full frame could flash up.
    if (! (isVisible() && getAlpha() >= 1.0f))
    {
        setAlpha(0.0f);
        setVisible(true);
        if (auto* animator = Animator())
            animator->animateComponent(this, getBounds(), 1.0f, s_FadeMs, false, 1.0, 1.0);
        else
            setAlpha(1.0f);
    }
    toFront(true);
}

//==============================================================================
juce::Rectangle<int> HelpProvider::_WidgetArea(HelpHandler& handler) const
{
    auto* widget = handler.GetComponent();
    const auto a = getLocalPoint(widget, juce::Point<int>());
    const auto b = getLocalPoint(widget, juce::Point<int>(widget->getWidth(), widget->getHeight()));
    return { juce::jmin(a.x, b.x), juce::jmin(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y) };
}

void HelpProvider::resized()
{
    if (m_Bubbles.isEmpty())
        return;

    // Usable size: a layer of 800 by 600 gives 792 by 592, so bubbles may use x from 4 to 796 and
    // y from 4 to 596.
    const int mx = juce::jmax(0, getWidth() - 2 * kEdge);
    const int my = juce::jmax(0, getHeight() - 2 * kEdge);

    for (auto* base : m_Bubbles)
    {
        auto* bubble = dynamic_cast<MyBubble*>(base);
        if (bubble == nullptr || bubble->m_Handler == nullptr || bubble->m_Handler->GetComponent() == nullptr)
            continue;

        const auto widget = _WidgetArea(*bubble->m_Handler);
        const int cx = widget.getX() + widget.getWidth() / 2;
        const int top = widget.getY();
        const int h0 = widget.getHeight();
        const int cy = top + h0 / 2;
        // In a layer of 800 by 600 the parked bubble gets y 696, past the bottom edge. Lying
        // outside the usable area also keeps it out of _SeparateBubbles.
        if (cx < kEdge || cy < kEdge || cx >= mx + kEdge || cy >= my + kEdge)
        {
            // The widget is out of sight: the bubble is parked below the visible area.
            bubble->setBounds(0, my + kParkedBelow, bubble->getWidth(), bubble->getHeight());
            continue;
        }

        // Starts from the full size, not the current one, so a bubble shrunk in a small layer
        // grows back when the layer does.
        int w = bubble->m_Compact ? kCompactLaidOutWidth : bubble->m_FullWidth;
        int h = bubble->m_Compact ? kCompactLaidOutHeight : bubble->m_FullHeight;
        bubble->m_Viewer.setVisible(! bubble->m_Compact);

        const int below = top + h0 + bubble->m_Gap;
        int y = below;
        if (bubble->m_Compact)
        {
            // Below its widget; above it only where the label would leave the layer at the bottom.
            bubble->m_ArrowSide = 1;
            if (below + h > my + kEdge && top - bubble->m_Gap - h >= kEdge)
            {
                bubble->m_ArrowSide = 0;
                y = top - bubble->m_Gap - h;
            }
            // When neither side has room, the label is pushed inside the layer and may cover its
            // widget.
            y = juce::jmax(kEdge, juce::jmin(y, my + kEdge - h));
        }
        else if ((my + kEdge) - below > h)
        {
            bubble->m_ArrowSide = 1;
        }
        else
        {
            // Too little room below: above is taken if the whole text fits there, else the roomier
            // side, with the height cut to the room. In a layer 600 high, a bubble 400 high for a
            // widget at y 300 and 40 high has 292 above and 252 below, so it goes above, from y 4
            // with height 292. Equal room goes above too.
            const int above = top - bubble->m_Gap;
            const int roomAbove = above - kEdge;
            const int roomBelow = (my + kEdge) - below;
            if (roomAbove > h)
            {
                bubble->m_ArrowSide = 0;
                y = above - h;
            }
            else if (roomAbove < roomBelow)
            {
                bubble->m_ArrowSide = 1;
                h = roomBelow;
            }
            else
            {
                bubble->m_ArrowSide = 0;
                y = kEdge;
                h = roomAbove;
            }
        }

        // Centred on the widget, then pushed in from the left and from the right. If that moves it
        // past the left edge again, it is wider than the usable area: 900 at centre 400 goes from
        // -50 to 4 to -104, and ends at x 4 with width 792.
        int x = cx - w / 2;
        if (x < kEdge)
            x = kEdge;
        if (x + w > mx + kEdge)
            x = mx + kEdge - w;
        if (x < kEdge)
        {
            x = kEdge;
            w = mx;
        }
        bubble->setBounds(x, y, w, h);
    }

    _SeparateBubbles(mx, my);
}

void HelpProvider::_SeparateBubbles(int mx, int my)
{
    // Bubbles that cover each other's text cannot be read. Each bubble in turn takes, among the places beside
    // or under those placed before it, the nearest one that stays inside the layer, on its widget's side, and
    // overlaps no placed bubble by more than the shadow margins; without such a place it stays where the first
    // pass put it. Bubbles of widgets out of sight and detached ones stay out of it.
    auto body = [](juce::Rectangle<int> r) {
        return juce::Rectangle<int>(r.getX() + kOverlapInset, r.getY() + kOverlapInset,
                                    juce::jmax(0, r.getWidth() - 2 * kOverlapInset),
                                    juce::jmax(0, r.getHeight() - 2 * kOverlapInset));
    };
    const juce::Rectangle<int> usable(kEdge, kEdge, mx, my);

    juce::Array<juce::Rectangle<int>> placed;
    for (auto* base : m_Bubbles)
    {
        auto* bubble = dynamic_cast<MyBubble*>(base);
        if (bubble == nullptr || bubble->m_Handler == nullptr || bubble->m_Handler->GetComponent() == nullptr
            || ! usable.contains(bubble->getBounds()))
            continue;

        const auto start = bubble->getBounds();
        auto isFree = [&](juce::Rectangle<int> r) {
            for (const auto& other : placed)
                if (body(r).intersects(body(other)))
                    return false;
            return true;
        };
        if (isFree(start))
        {
            // Earlier bubbles in the list keep their places and later ones give way.
            placed.add(start);
            continue;
        }

        // Where the bubble may go: its own place, beside or under each placed bubble (leaving the overlap the
        // first pass allows), and on the other side of its widget when the whole text fits there.
        const auto widget = _WidgetArea(*bubble->m_Handler);
        const int w = start.getWidth(), h = start.getHeight();
        const bool below = bubble->m_ArrowSide == 1;
        const int belowY = widget.getBottom() + bubble->m_Gap;
        const int aboveBottom = widget.getY() - bubble->m_Gap;
        juce::Array<int> xs { start.getX() };
        juce::Array<int> ys { start.getY() };
        if (! bubble->m_Compact)
            ys.add(below ? aboveBottom - h : belowY);
        // Each candidate overlaps the placed bubble by 8 pixels, within what isFree allows: beside
        // one from x 200 to 400, a bubble 120 wide may start at 392 or at 88. The loops below pair
        // each x with each y.
        for (const auto& other : placed)
        {
            xs.addArray({ other.getRight() - kOverlapInset, other.getX() + kOverlapInset - w });
            ys.addArray({ other.getBottom() - kOverlapInset, other.getY() + kOverlapInset - h });
        }

        // Sideways first, as the first pass's places are the nearest to the widgets; then up or down too.
        juce::Rectangle<int> best;
        // Round 0 keeps the first pass's y and moves sideways; round 1 runs only if that found
        // nothing, and takes any y in the list.
        for (int round = 0; round < 2 && best.isEmpty(); ++round)
        {
            int bestDistance = std::numeric_limits<int>::max();
            for (int x : xs)
            {
                // Clamping can push a place back onto its neighbour, which isFree then rejects.
                // The inner jmax keeps the limits in the order jlimit requires.
                x = juce::jlimit(kEdge, juce::jmax(kEdge, mx + kEdge - w), x);
                for (int y : ys)
                {
                    const juce::Rectangle<int> r(x, y, w, h);
                    const int distance = std::abs(x - start.getX()) + std::abs(y - start.getY());
                    // True for a place wholly below or wholly above the widget, gap included, so a
                    // moved bubble does not cover its own widget.
                    const bool onItsSide = y >= belowY || r.getBottom() <= aboveBottom;
                    // isFree comes last because it walks the placed bubbles; the strict comparison
                    // keeps the first of equally near places.
                    if ((round == 1 || y == start.getY()) && onItsSide && usable.contains(r) && distance < bestDistance
                        && isFree(r))
                    {
                        best = r;
                        bestDistance = distance;
                    }
                }
            }
        }
        if (! best.isEmpty())
        {
            bubble->setBounds(best);
            // The new place may be on the other side of the widget, so the arrow is turned to
            // match. GetArrowX pulls the tip inside the box if the bubble no longer spans the
            // widget's centre.
            bubble->m_ArrowSide = best.getY() >= belowY ? 1 : 0;
        }
        // Added even when no free place was found, so later bubbles still avoid it.
        placed.add(bubble->getBounds());
    }
}

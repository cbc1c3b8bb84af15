/*
 * Shows note markup in a scrolling column whose width is found by trial. SetContent parses the
 * text into a tree and calls resized, which styles the tree, lays it out, places the resulting
 * items and, while the content is too tall, tries again with a wider column. A change message from
 * the image cache runs the same layout again. The items point into the parser's tree, so they are
 * deleted before it is replaced and before each new layout.
 */
#include "widgets/markup/EnhancedTextViewer.h"

#include "widgets/look/ColourPalette.h"

void EnhancedTextViewer::ContentComponent::paint(juce::Graphics& g)
{
    if (m_pRoot != nullptr)
        m_pRoot->Render(g, m_XOffset, m_YOffset);
}

//==============================================================================
EnhancedTextViewer::EnhancedTextViewer(float widthRatio)
    : m_WidthRatio(widthRatio), m_pCache(std::make_unique<ETV_ResourceCache>()), m_Parser(m_pCache.get()),
      m_pContent(std::make_unique<ContentComponent>()), m_pViewport(std::make_unique<juce::Viewport>())
{
    // Index 5 gives a height of 50 / 2.5 = 20.
    m_DefaultStyle.setValue(ETV_Style::FontSize, 5);
    // A look-and-feel without the palette gives the palette's fall-back, opaque black.
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    m_DefaultStyle.SetColour(ETV_Style::FgColour, lookAndFeel.isColourSpecified(CPID_InfoText_Fg)
                                                      ? lookAndFeel.findColour(CPID_InfoText_Fg)
                                                      : juce::Colours::black);
    m_DefaultStyle.setValue(ETV_Style::Justification, ETV_Style::JustifyCentredLeft);

    m_pCache->addChangeListener(this);
    m_pViewport->setViewedComponent(m_pContent.get(), false);
    addAndMakeVisible(*m_pViewport);
}

EnhancedTextViewer::~EnhancedTextViewer()
{
    m_pCache->removeChangeListener(this);
    // The viewport goes before the content it shows, which it does not own.
    m_pViewport.reset();
    m_pContent->DeleteItems();
    m_pContent.reset();
    m_pCache.reset(); // waits for its jobs
}

void EnhancedTextViewer::SetCentreVertically(bool centre)
{
    m_CentreVertically = centre;
}

void EnhancedTextViewer::SetContent(const juce::String& text)
{
    // The shown items point into the old tree: they go before it does.
    m_pContent->DeleteItems();
    m_pContent->m_pRoot = nullptr;

    m_Parser.CreateRoot();
    // The root has no parent to copy from; the layout in resized passes this style down the tree.
    m_Parser.GetRoot()->m_Style = m_DefaultStyle;

    if (text.isNotEmpty())
        m_Parser.ParseContent(text);

    m_pContent->m_pRoot = m_Parser.GetRoot();
    resized();
}

// A repaint would not do: an image that was still loading had an empty box, so whatever follows it
// may move.
void EnhancedTextViewer::changeListenerCallback(juce::ChangeBroadcaster*)
{
    resized(); // an image has arrived
}

void EnhancedTextViewer::resized()
{
    m_pViewport->setBounds(getLocalBounds());

    // The scroll bar's room is kept free even while it is hidden, so the width does not depend on
    // it.
    const int available = m_pViewport->getWidth() - m_pViewport->getScrollBarThickness();

    if (available < 10)
        return;

    int width = (int) ((float) available * m_WidthRatio);

    if (available < width)
        return;

    // Start at the ratio of the available width and go half-way towards it until the text fits the height.
    for (int previous = -1;;)
    {
        const int viewHeight = m_CentreVertically ? m_pViewport->getHeight() : -1;

        if (auto* root = m_pContent->m_pRoot)
        {
            m_pContent->DeleteItems();
            root->PrepareDOM();
            root->CalcLayout(0, width, 0, 0, m_pContent.get());

            const int height = juce::jmin(root->m_Box.getHeight(), MaxContentHeight);
            m_pContent->m_XOffset = (available - width) / 2;
            m_pContent->m_YOffset = viewHeight >= 0 && viewHeight > height ? (viewHeight - height) / 2 : 0;
            _PlaceItems(width);

            m_pContent->setBounds(m_pContent->getX(), m_pContent->getY(), available,
                                  height + 2 * m_pContent->m_YOffset);
            m_pContent->repaint();
            m_LayoutWidth = width;
        }

        if (m_pContent->getHeight() < m_pViewport->getHeight())
            return;

        // With 400 available and a start of 200 the widths run 300, 350, 375 and on to 400. There
        // halfway equals previous, and the factor 1.2 makes 480, which ends the loop.
        const int halfway = (int) ((float) (width + available) * 0.5f + 0.5f);
        const int next = halfway == previous ? (int) ((float) halfway * 1.2f) : halfway;
        previous = next;
        width = next;

        if (width > available)
            return;
    }
}

void EnhancedTextViewer::_PlaceItems(int layoutWidth)
{
    const auto& items = m_pContent->GetItems();
    const int dx = m_pContent->m_XOffset;
    const int dy = m_pContent->m_YOffset;

    // A run of items on the lines of a centred item moves together, centred within the layout width.
    int runFirst = -1;
    int runLeft = 0, runRight = 0, runTop = 0, runBottom = 0;

    auto closeRun = [&](int end) {
        // Items laid out from 0 to 100 in a width of 300, with dx 50, move by 50 + 100 = 150.
        // m_Rectangle itself stays in layout coordinates.
        const int shift = dx + (layoutWidth - (runRight - runLeft)) / 2;

        for (int i = runFirst; i < end; ++i)
            items[i]->setBounds(items[i]->m_Rectangle.translated(shift, dy));

        runFirst = -1;
    };

    for (int i = 0; i < items.size(); ++i)
    {
        auto* item = items[i];
        const auto& rect = item->m_Rectangle;
        const int top = rect.getY();
        const int bottom = juce::jmax(rect.getY(), rect.getBottom());

        if (runFirst >= 0)
        {
            // Lines that only touch, one ending at 20 and the next starting there, do not overlap,
            // so each wrapped line is centred on its own. An item that does overlap joins whatever
            // its own style.
            if (runBottom > top && runTop < bottom)
            {
                runTop = juce::jmin(runTop, top);
                runBottom = juce::jmax(runBottom, bottom);
                runRight = rect.getRight();
                continue;
            }

            closeRun(i);
        }

        if (item->m_pTag != nullptr && item->m_pTag->m_Style.IsCentred())
        {
            runFirst = i;
            runLeft = rect.getX();
            runRight = rect.getRight();
            runTop = top;
            runBottom = bottom;
        }
        else
        {
            item->setBounds(rect.translated(dx, dy));
        }
    }

    // No later item is left to close the last run.
    if (runFirst >= 0)
        closeRun(items.size());
}

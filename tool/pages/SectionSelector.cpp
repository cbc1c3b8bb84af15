/*
 * Shows a column of section rows, of which at most one is selected, and reports selection changes
 * to a listener. A row is assembled from optional parts by its Setup methods. Clicks arrive in the
 * selector's mouseDown and the Return key in the row's keyPressed; both lead to SelectIndex, which
 * asks the listener, updates the rows and then notifies. A new document runs UpdateVisibility,
 * which refreshes and hides rows and computes the height that GetExpectedHeight returns.
 */
#include "tool/pages/SectionSelector.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLookAndFeel.h"

namespace
{
constexpr int kPlusButtonImage = ImageResources::IMG_Plus;
constexpr int kPlusButtonToggledImage = ImageResources::IMG_PlusOutline;
constexpr int kCountFontHeight = 35;

std::unique_ptr<KPicture> MakeImage(int imageId)
{
    // Left-aligned, vertically centred and never enlarged beyond its own size.
    return std::make_unique<KPicture>(imageId, juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid
                                                   | juce::RectanglePlacement::onlyReduceInSize);
}
} // namespace

//==============================================================================
SectionSelector_Item::SectionSelector_Item(int helpId, int entryId) : m_EntryID(entryId), m_HelpHandler(this, helpId)
{
    setOpaque(true);
}

SectionSelector_Item::~SectionSelector_Item() = default;

void SectionSelector_Item::OnSystemConfigDataChange(SystemFile::Ptr) {}

void SectionSelector_Item::SetupPlusButton(int, KButtonBase::Listener* listener)
{
    m_PlusButton = std::make_unique<SVGButton>(KLayoutManager::MT_None, kPlusButtonImage, kPlusButtonToggledImage,
                                               ContentColourId, ContentColourId, 0);
    if (listener != nullptr)
        m_PlusButton->addListener(listener); // a ListenerList adds each listener once
    addAndMakeVisible(*m_PlusButton);
}

// The picture pair and the SVG icon share one place in the row, so setting up either kind removes
// the other. Both pictures stay children and only their visibility follows m_Selected.
void SectionSelector_Item::SetupIcon(int imageId, int selectedImageId)
{
    if (m_SVGIcon != nullptr)
    {
        removeChildComponent(m_SVGIcon.get());
        m_SVGIcon.reset();
    }
    m_NormalImage = MakeImage(imageId);
    m_SelectedImage = MakeImage(selectedImageId);
    addAndMakeVisible(*m_NormalImage);
    addChildComponent(*m_SelectedImage);
    m_NormalImage->setVisible(! m_Selected);
    m_SelectedImage->setVisible(m_Selected);
}

void SectionSelector_Item::SetupSVGIcon(int imageId)
{
    m_NormalImage.reset();
    m_SelectedImage.reset();
    m_SVGIcon = std::make_unique<KIcon>();
    // Clicks pass through the icon to the row beneath.
    m_SVGIcon->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*m_SVGIcon);
    m_SVGIcon->SetImageID(imageId, m_Selected ? SelectedContentColourId : ContentColourId);
}

void SectionSelector_Item::SetupCaption(const juce::String& text)
{
    m_Caption = std::make_unique<KLabel>(text);
    m_Caption->colourID = m_Selected ? SelectedContentColourId : ContentColourId;
    addAndMakeVisible(*m_Caption);
}

void SectionSelector_Item::SetupCount()
{
    m_Count = std::make_unique<KLabel>();
    m_Count->colourID = m_Selected ? SelectedContentColourId : ContentColourId;
    m_Count->justification = juce::Justification::centredRight;
    addAndMakeVisible(*m_Count);
}

void SectionSelector_Item::_SetSelected(bool selected, bool grabFocus)
{
    m_Selected = selected;
    const int colourId = selected ? SelectedContentColourId : ContentColourId;

    if (m_PlusButton != nullptr)
    {
        m_PlusButton->SetColourIds(colourId, -1); // the toggled state takes the normal colour
    }
    if (m_NormalImage != nullptr)
        m_NormalImage->setVisible(! selected);
    if (m_SelectedImage != nullptr)
        m_SelectedImage->setVisible(selected);
    if (m_SVGIcon != nullptr)
    {
        // The image stays the same; the call is made for the new colour.
        m_SVGIcon->SetImageID(m_SVGIcon->GetImageID(), colourId);
        m_SVGIcon->repaint();
    }
    for (auto* label : { m_Caption.get(), m_Count.get() })
        if (label != nullptr)
        {
            label->colourID = colourId;
            label->repaint();
        }

    // Only a component that is on screen can take the keyboard focus, hence the visibility tests.
    if (selected && grabFocus && isShowing() && m_PlusButton != nullptr && m_PlusButton->isVisible())
        m_PlusButton->GetInnerButton().grabKeyboardFocus();
    repaint();
}

// Returning true consumes the key. Return is consumed even when the row is already selected,
// without asking the listener again; other keys are left to the parent components.
bool SectionSelector_Item::keyPressed(const juce::KeyPress& key)
{
    if (! isEnabled()) // false also when a parent is disabled
        return false;
    if (key != juce::KeyPress::returnKey)
        return false;

    auto* selector = findParentComponentOfClass<SectionSelector>();
    if (selector == nullptr || m_Selected)
        return true;
    const int index = selector->GetItems().indexOf(this);
    if (index >= 0)
        selector->SelectIndex(index, true, true);
    return true;
}

void SectionSelector_Item::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    if (m_PlusButton != nullptr)
        m_PlusButton->setBounds(10, (h - 25) / 2, 25, 25);

    // Without a caption the picture fills the space from x = 55 to the count at w - 80: a row 300
    // wide gives 165, ending at 220. With a caption it is 25 wide and ends at 80, before the
    // caption at 100.
    int imageWidth = w - 135;
    if (m_Caption != nullptr)
        imageWidth = 25;
    else if (imageWidth < 11)
        imageWidth = 10;
    for (auto* image : { m_NormalImage.get(), m_SelectedImage.get() })
        if (image != nullptr)
            image->setBounds(55, (h - 44) / 2, imageWidth, 44);
    if (m_SVGIcon != nullptr)
        m_SVGIcon->setBounds(55, (h - 25) / 2, imageWidth, 25);

    if (m_Count != nullptr)
    {
        m_Count->useDefaultFont = false;
        m_Count->font = juce::Font((float) kCountFontHeight);
        m_Count->setBounds(w - 80, (h - 35) / 2, 70, 35);
    }
    if (m_Caption != nullptr)
    {
        // Spans from x = 100 to the count at w - 80, so a row 300 wide leaves 120. Narrow rows
        // still get 10.
        int captionWidth = w - 180;
        if (captionWidth < 11)
            captionWidth = 10;
        if (auto* layout = KLayoutManager::GetDefault())
        {
            m_Caption->useDefaultFont = false;
            m_Caption->font = layout->m_FontRegular;
        }
        m_Caption->setBounds(100, (h - 25) / 2, captionWidth, 25);
    }
}

void SectionSelector_Item::paint(juce::Graphics& g)
{
    const int colourId = m_Selected ? CPID_SelectedWidgetOptionContent_Bkg
                         : m_OddRow ? CPID_WidgetOptionContent_Bkg1
                                    : CPID_WidgetOptionContent_Bkg0;
    g.fillAll(findColour(colourId));
}

//==============================================================================
SectionSelector::SectionSelector(Listener* listener) : EnhWidget(juce::String(), 0), m_Listener(listener)
{
    // The flag includes nested children, so clicks on the rows and their parts reach mouseDown
    // here.
    addMouseListener(this, true);
}

SectionSelector::~SectionSelector()
{
    removeMouseListener(this);
    m_Items.clear(true); // last to first
    m_SystemFile = nullptr;
}

void SectionSelector::SetTitle(const juce::String& title)
{
    GetTitleBar().m_Title = title;
    GetTitleBar().repaint();
}

// Takes ownership: the destructor deletes the rows. A new row is missing from the total height and
// the striping until UpdateVisibility runs.
void SectionSelector::AddItem(SectionSelector_Item* item)
{
    jassert(item != nullptr);
    addAndMakeVisible(item);
    m_Items.add(item);
}

// An index of -1 selects nothing. The listener is asked even when notify is false, and its refusal
// leaves everything unchanged. The index is not compared with the current one, so callers that
// want no repeated notification test that first.
bool SectionSelector::SelectIndex(int index, bool grabFocus, bool notify)
{
    if (m_Listener != nullptr && ! m_Listener->IsSectionChangeAllowed(this))
        return false;

    m_SelectedIndex = index;
    for (int i = 0; i < m_Items.size(); ++i)
        m_Items[i]->_SetSelected(i == m_SelectedIndex, grabFocus);

    // Sent after all rows are updated, so the listener finds the new selection in place.
    if (notify && m_Listener != nullptr)
        m_Listener->OnSectionSelectorChange(this);
    return true;
}

void SectionSelector::UpdateVisibility()
{
    m_TotalHeight = 0;
    m_VisibleCount = 0;

    for (int i = 0; i < m_Items.size(); ++i)
    {
        auto* item = m_Items[i];
        // The row gets the document before its visibility and height are asked for. Without a
        // document every row is shown.
        item->OnSystemConfigDataChange(m_SystemFile);
        const bool visible = m_SystemFile == nullptr || _DetermineItemVisibility(item);
        item->setVisible(visible);

        if (! visible)
        {
            // The listener is called in the middle of the loop, when m_TotalHeight and
            // m_VisibleCount cover only the rows before this one.
            if (i == m_SelectedIndex)
                SelectIndex(-1, true, true);
            continue;
        }

        m_TotalHeight += item->GetExpectedHeight();
        // Counts visible rows, not indices, so stripes keep alternating: with row 1 of 0 to 2
        // hidden, row 2 comes second and is odd.
        const bool odd = (m_VisibleCount % 2) != 0;
        if (item->m_OddRow != odd)
        {
            item->m_OddRow = odd;
            item->repaint();
        }
        ++m_VisibleCount;
    }

    // The selector's own size may be unchanged, but rows must still close up over hidden ones.
    resized();
}

void SectionSelector::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
    UpdateVisibility();
}

int SectionSelector::GetExpectedHeight()
{
    return m_TotalHeight + TitleHeight;
}

void SectionSelector::OnResized(juce::Rectangle<int> contentArea)
{
    int y = contentArea.getY();
    for (auto* item : m_Items)
    {
        if (! item->isVisible())
            continue;
        const int height = item->GetExpectedHeight();
        item->setBounds(contentArea.getX(), y, contentArea.getWidth(), height);
        y += height;
    }
}

void SectionSelector::mouseDown(const juce::MouseEvent& e)
{
    // The event may come from a row or one of its children, while row bounds are relative to the
    // selector.
    const auto point = e.getEventRelativeTo(this).getPosition();

    for (int i = 0; i < m_Items.size(); ++i)
    {
        auto* item = m_Items[i];
        if (! item->isVisible() || ! item->getBounds().contains(point))
            continue;
        // A click on the selected row neither asks nor notifies the listener.
        if (i != m_SelectedIndex)
            SelectIndex(i, true, true);
        return;
    }
}

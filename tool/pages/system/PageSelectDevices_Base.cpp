#include "tool/pages/system/PageSelectDevices_Base.h"

#include "tool/pages/system/PageSelectDevices.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/ImageResources.h"
#include "widgets/look/KLookAndFeel.h"

namespace
{
constexpr int kTickSize = 25;
constexpr int kTickX = 10;
constexpr int kPictureGap = 20;
constexpr int kPictureHeight = 44;
constexpr int kRowInset = 20;
} // namespace

const juce::Identifier PageSelectDevices_Base::OptionProperty("OPT");

PageSelectDevices_Base::CheckContainer::CheckContainer(int tickHelpId, int widgetHelpId)
    : tick(KLayoutManager::MT_None, ImageResources::IMG_CheckOff, ImageResources::IMG_CheckOn, CPID_WidgetContent_Fg,
           CPID_SelectedWidgetContent_Fg, tickHelpId),
      help(this, widgetHelpId)
{
    addAndMakeVisible(tick);
}

//==============================================================================
PageSelectDevices_Base::PageSelectDevices_Base(PageSelectDevices& page, int deviceType, const juce::String& title,
                                               int tickHelpId, int widgetHelpId, Pictures pictures)
    : EnhWidget(title, widgetHelpId), m_Page(page), m_DeviceType(deviceType), m_CheckContainer(tickHelpId, widgetHelpId)
{
    addAndMakeVisible(m_CheckContainer);
    m_CheckContainer.tick.addListener(this);

    for (int imageId : { pictures.inUse, pictures.notInUse, pictures.notInUseSelected })
    {
        // Only the picture for the kind's state shows; the others are decoded when first shown.
        auto* picture =
            m_Pictures.add(new KPicture(imageId, juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid
                                                     | juce::RectanglePlacement::onlyReduceInSize));
        m_CheckContainer.addChildComponent(picture);
    }
    _UpdatePictures(false);
}

PageSelectDevices_Base::~PageSelectDevices_Base()
{
    m_CheckContainer.tick.removeListener(this);
}

CF_OnOffButton* PageSelectDevices_Base::_AddOptionRow(const juce::String& label, int option, int helpId)
{
    auto* row = new CF_OnOffButton(label, helpId);
    row->getProperties().set(OptionProperty, option);
    row->addListener(this);
    _AddRow(row);
    return row;
}

void PageSelectDevices_Base::_AddRow(juce::Component* row)
{
    m_Rows.add(row);
    addChildComponent(row);
}

CF_OnOffButton* PageSelectDevices_Base::FindOptionRow(int option) const
{
    for (auto* row : m_Rows)
        if (row->getProperties().contains(OptionProperty) && (int) row->getProperties()[OptionProperty] == option)
            return dynamic_cast<CF_OnOffButton*>(row);
    return nullptr;
}

int PageSelectDevices_Base::GetVisibleRowCount() const
{
    int count = 0;
    for (auto* row : m_Rows)
        if (row->isVisible())
            ++count;
    return count;
}

//==============================================================================
bool PageSelectDevices_Base::_IsInUse() const
{
    if (m_SystemFile == nullptr)
        return false;
    if (m_DeviceType == DeviceType_KWLAN)
        return m_SystemFile->IsUsingDevice(DeviceType_SpeakerStation)
               && m_SystemFile->GetSpeakerStationOption(SystemFile::UseWirelessApp);
    return m_SystemFile->IsUsingDevice(m_DeviceType);
}

void PageSelectDevices_Base::_UpdatePictures(bool inUse)
{
    m_Pictures[0]->setVisible(inUse);
    m_Pictures[1]->setVisible(! inUse && ! IsSelected());
    m_Pictures[2]->setVisible(! inUse && IsSelected());
}

void PageSelectDevices_Base::Update()
{
    auto& tick = m_CheckContainer.tick;
    m_InUse = _IsInUse();
    tick.setToggleState(m_InUse); // a toolkit button tells nobody about a state set by its owner
    tick.setEnabled(m_SystemFile != nullptr);
    _UpdatePictures(m_InUse);
    UpdateDedicatedContentArea();
}

void PageSelectDevices_Base::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
    Update();
}

//==============================================================================
int PageSelectDevices_Base::GetWidgetListItemLineCount()
{
    return 4 + (m_CheckContainer.tick.getToggleState() ? GetVisibleRowCount() : 0);
}

int PageSelectDevices_Base::_GetRowIndent(int) const
{
    return kRowInset;
}

void PageSelectDevices_Base::OnResized(juce::Rectangle<int> r)
{
    m_CheckContainer.setBounds(r.getX(), r.getY(), r.getWidth(), HeaderHeight);
    auto& tick = m_CheckContainer.tick;
    tick.setBounds(kTickX, (HeaderHeight - kTickSize) / 2, kTickSize, kTickSize);
    const int pictureX = tick.getRight() + kPictureGap;
    for (auto* picture : m_Pictures)
        picture->setBounds(pictureX, (HeaderHeight - kPictureHeight) / 2,
                           juce::jmax(0, m_CheckContainer.getWidth() - pictureX), kPictureHeight);

    int y = r.getY() + HeaderHeight;
    for (int i = 0; i < m_Rows.size(); ++i)
    {
        auto* row = m_Rows[i];
        if (! row->isVisible())
            continue;
        const int indent = _GetRowIndent(i);
        row->setBounds(r.getX() + indent, y, juce::jmax(0, r.getWidth() - indent - kRowInset), RowHeight);
        y += RowHeight;
    }
}

void PageSelectDevices_Base::paint(juce::Graphics& g)
{
    EnhWidget::paint(g);
    const auto content = GetContentArea();
    int y = content.getY() + HeaderHeight;
    int visible = 0;
    for (auto* row : m_Rows)
    {
        if (! row->isVisible())
            continue;
        g.setColour(findColour(visible % 2 == 0 ? CPID_WidgetOptionContent_Bkg0 : CPID_WidgetOptionContent_Bkg1));
        g.fillRect(content.getX(), y, content.getWidth(), RowHeight);
        y += RowHeight;
        ++visible;
    }
}

//==============================================================================
void PageSelectDevices_Base::OnSelectionChanged()
{
    // Called from the Widget constructor as well, before this part exists.
    if (m_Pictures.size() < 3)
        return;
    _UpdatePictures(m_InUse);
    m_CheckContainer.tick.SetColourIds(IsSelected() ? CPID_SelectedWidgetContent_Fg : CPID_WidgetContent_Fg,
                                       CPID_SelectedWidgetContent_Fg);
    if (IsSelected())
    {
        m_Page.m_SelectedDeviceType = m_DeviceType;
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        auto& inner = m_CheckContainer.tick.GetInnerButton();
        if ((focused == nullptr || ! isParentOf(focused)) && inner.isShowing())
            inner.grabKeyboardFocus();
    }
}

void PageSelectDevices_Base::buttonFocused(KButtonBase*)
{
    if (! IsSelected())
        Select();
}

void PageSelectDevices_Base::buttonClicked(KButtonBase* button)
{
    if (m_SystemFile == nullptr || button == nullptr)
        return;

    if (button == &m_CheckContainer.tick)
    {
        // The page may rebuild the widgets (this one included) while it asks about program inputs: it gets
        // only values, and selects the widget of this kind afterwards.
        m_Page.OnKindClicked(m_DeviceType, ! m_CheckContainer.tick.getToggleState());
        return;
    }

    if (button->getProperties().contains(OptionProperty))
        m_Page.OnOptionClicked((int) button->getProperties()[OptionProperty], ! button->getToggleState());
}

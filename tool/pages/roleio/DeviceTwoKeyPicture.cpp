/*
 * Shows a device picture scaled into the component and lays live buttons and displays over it at
 * positions taken from a Geometry. A button click or a press on a display is turned into a key
 * number, stored and marked by SetChannel, and then reported through the callback. The view flag
 * decides which picture and displays are shown, what the call buttons mean and which of the two
 * stored keys is current.
 */
#include "tool/pages/roleio/DeviceTwoKeyPicture.h"

#include "tool/pages/roleio/DevicePictureImages.h"

// The geometry is held by reference and must outlive this object. The callback is only stored
// here, so it may use members of a derived class that are not constructed yet.
DeviceTwoKeyPicture::DeviceTwoKeyPicture(const juce::String& name, const Geometry& geometry,
                                         std::function<void()> notify)
    : ShadowedComponent(true, name), m_Geometry(geometry), m_Notify(std::move(notify))
{
    setOpaque(true);
    for (juce::Button* button :
         { (juce::Button*) &m_Talk1, (juce::Button*) &m_Talk2, (juce::Button*) &m_Call1, (juce::Button*) &m_Call2 })
    {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    for (int i = 0; i < 2; ++i)
    {
        auto* display = m_MainDisplays.add(new DeviceDisplay1(i % 2 == 0));
        // Listening to nested children too means mouseDown can receive a press from a component
        // deep inside a display.
        display->addMouseListener(this, true);
        addAndMakeVisible(display);
    }
    for (int i = 0; i < 4; ++i)
    {
        auto* display = m_AlternateDisplays.add(new DeviceDisplay2(i % 2 == 0));
        display->addMouseListener(this, true);
        addChildComponent(display);
    }
    SetChannel(0);
    // Ends in resized(), which indexes two main and four alternate displays, so both arrays must
    // be filled before this.
    SetAltView(false);
}

DeviceTwoKeyPicture::~DeviceTwoKeyPicture()
{
    for (auto* display : m_MainDisplays)
        display->removeMouseListener(this);
    for (auto* display : m_AlternateDisplays)
        display->removeMouseListener(this);
}

//==============================================================================
void DeviceTwoKeyPicture::SetChannel(int key)
{
    // In the main view a key marks its talk and call button together: key 1 marks m_Talk2 and
    // m_Call2. In the alternate view each button is a key of its own, so key 2 marks only m_Call1
    // and its display. Sending notifications here would re-enter buttonClicked and report owner
    // calls as user presses.
    if (m_AltView)
    {
        m_SelectedKey[1] = key;
        m_Talk1.setToggleState(key == 0, juce::dontSendNotification);
        m_Talk2.setToggleState(key == 1, juce::dontSendNotification);
        m_Call1.setToggleState(key == 2, juce::dontSendNotification);
        m_Call2.setToggleState(key == 3, juce::dontSendNotification);
        for (int i = 0; i < m_AlternateDisplays.size(); ++i)
            m_AlternateDisplays[i]->SetSelected(key == i);
    }
    else
    {
        m_SelectedKey[0] = key;
        m_Talk1.setToggleState(key == 0, juce::dontSendNotification);
        m_Call1.setToggleState(key == 0, juce::dontSendNotification);
        m_Talk2.setToggleState(key == 1, juce::dontSendNotification);
        m_Call2.setToggleState(key == 1, juce::dontSendNotification);
        for (int i = 0; i < m_MainDisplays.size(); ++i)
            m_MainDisplays[i]->SetSelected(key == i);
    }
}

void DeviceTwoKeyPicture::SetAltView(bool alternate)
{
    // The flag comes first because SetChannel reads it to choose the slot, and the picture before
    // resized(), which fits that picture's bounds.
    m_AltView = alternate;
    m_Picture = alternate ? m_Geometry.alternatePicture : m_Geometry.mainPicture;
    for (auto* display : m_MainDisplays)
        display->setVisible(! alternate);
    for (auto* display : m_AlternateDisplays)
        display->setVisible(alternate);
    // Brings back the key last chosen in this view; the other view's key stays stored.
    SetChannel(m_SelectedKey[alternate ? 1 : 0]);
    resized();
    repaint();
}

//==============================================================================
void DeviceTwoKeyPicture::buttonClicked(juce::Button* button)
{
    int key = -1;
    if (button == &m_Talk1)
        key = 0;
    else if (button == &m_Talk2)
        key = 1;
    else if (button == &m_Call1)
        key = m_AltView ? 2 : 0;
    else if (button == &m_Call2)
        key = m_AltView ? 3 : 1;
    if (key < 0)
        return;
    SetChannel(key);
    m_Notify();
}

void DeviceTwoKeyPicture::mouseDown(const juce::MouseEvent& e)
{
    // Only for a press on the picture itself is the position in this component's coordinates, as
    // the toggle area is. A locked toggle swallows the press without notifying.
    if (e.eventComponent == this)
    {
        if (m_ViewToggleArea.contains(e.getPosition()) && ! m_AltViewLock)
        {
            SetAltView(! m_AltView);
            m_Notify();
        }
        return;
    }

    int key = -1;
    if (m_AltView)
    {
        for (int i = 0; i < m_AlternateDisplays.size(); ++i)
            if (m_AlternateDisplays[i]->isParentOf(e.eventComponent) || m_AlternateDisplays[i] == e.eventComponent)
                key = i;
    }
    else
    {
        for (int i = 0; i < m_MainDisplays.size(); ++i)
            if (m_MainDisplays[i]->isParentOf(e.eventComponent) || m_MainDisplays[i] == e.eventComponent)
                key = i;
    }
    if (key < 0)
        return;
    SetChannel(key);
    m_Notify();
}

//==============================================================================
juce::Image DeviceTwoKeyPicture::GetImage() const
{
    return DevicePictureImages::Get(m_Picture);
}

void DeviceTwoKeyPicture::paint(juce::Graphics& g)
{
    // The component is declared opaque, so the bands around the picture must be filled too.
    g.fillAll(juce::Colour(0xff333c40));
    if (m_PictureArea.isEmpty())
        return;
    if (const auto image = DevicePictureImages::Get(m_Picture); image.isValid())
        g.drawImage(image, m_PictureArea, juce::RectanglePlacement::centred);
}

void DeviceTwoKeyPicture::resized()
{
    m_PictureArea = {};
    if (const auto bounds = DevicePictureImages::GetBounds(m_Picture); ! bounds.isEmpty())
    {
        // Keeps the proportions and leaves 7 pixels free above and below. A 400 x 200 picture in a
        // 300 x 214 component is scaled by 0.75 to 300 x 150 and placed at y = 32.
        const auto fitted = juce::RectanglePlacement(juce::RectanglePlacement::centred)
                                .appliedTo(bounds.toFloat(), juce::Rectangle<float>(0.0f, 7.0f, (float) getWidth(),
                                                                                    (float) (getHeight() - 14)));
        m_PictureArea = { (float) (int) fitted.getX(), (float) (int) fitted.getY(), (float) (int) fitted.getWidth(),
                          (float) (int) fitted.getHeight() };
    }

    const auto& geo = m_Geometry;
    const float X = m_PictureArea.getX(), Y = m_PictureArea.getY();
    const float W = m_PictureArea.getWidth(), H = m_PictureArea.getHeight();
    // Picture units become pixels, cut to whole numbers: 75 of 391 units on a picture 300 wide at
    // x = 0 gives 57.
    const auto x = [&](float a) { return (int) (X + a / geo.widthUnits * W); };
    const auto y = [&](float b) { return (int) (Y + b / geo.heightUnits * H); };
    const auto w = [&](float a) { return (int) (a / geo.widthUnits * W); };
    const auto h = [&](float b) { return (int) (b / geo.heightUnits * H); };

    // Both sides come from the height so the key stays square; of the 4 extra pixels, 2 lie above
    // the nominal top.
    const int talkSide = h(geo.talkSide) + 4;
    m_Talk1.setBounds(x(geo.talkX1), y(geo.talkY) - 2, talkSide, talkSide);
    m_Talk2.setBounds(x(geo.talkX2), y(geo.talkY) - 2, talkSide, talkSide);
    const int callSide = h(geo.callSide) + 4;
    m_Call1.setBounds(x(geo.callX1), y(geo.callY) - 2, callSide, callSide);
    m_Call2.setBounds(x(geo.callX2), y(geo.callY) - 2, callSide, callSide);

    m_ViewToggleArea = { x(geo.toggleX), y(geo.toggleY), geo.toggleWidthOfWidth ? w(geo.toggleW) : h(geo.toggleW),
                         h(geo.toggleH) };

    const float columns[2] = { geo.displayX1, geo.displayX2 };
    for (int i = 0; i < 2; ++i)
        m_MainDisplays[i]->setBounds(x(columns[i]), y(geo.displayY), w(geo.displayW), h(geo.mainDisplayH));
    // Entries run row by row, matching the key numbers: 0 and 1 on top, 2 and 3 below.
    for (int i = 0; i < 4; ++i)
        m_AlternateDisplays[i]->setBounds(x(columns[i % 2]), y(i < 2 ? geo.displayY : geo.alternateRow2Y),
                                          w(geo.displayW), h(geo.alternateDisplayH));
}

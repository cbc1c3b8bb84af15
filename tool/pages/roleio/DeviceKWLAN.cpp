/*
 * Shows a wireless device picture with two views, each remembering its own selected key. A press
 * on a label goes through mouseDown to SetChannel, which stores the key in the current view's slot
 * and updates buttons and labels; the page button goes through _ShowView instead. Both tell the
 * listener last, so it reads the new state. The view and its key together pick the picture to
 * draw, and resized places all children in proportion to that picture.
 */
#include "tool/pages/roleio/DeviceKWLAN.h"

#include "tool/pages/roleio/DevicePictureImages.h"
#include "widgets/look/ColourPalette.h"

namespace
{
constexpr int kButtonHeight = 25;
} // namespace

DeviceKWLAN::DeviceKWLAN(Listener& listener)
    : m_Listener(listener),
      m_AlternatePage(juce::translate("Alternate Page"), CPID_Header_ButtonFg, CPID_Header_ButtonBkg,
                      CPID_Header_DownButtonFg, CPID_Header_DownButtonBkg, 0, true)
{
    setOpaque(true);
    m_AlternatePage.addListener(this);
    addAndMakeVisible(m_AlternatePage);
    // Talk and call buttons start hidden; SetChannel shows those that belong to the current view.
    for (auto& button : m_Talk)
    {
        button.addListener(this);
        addChildComponent(button);
    }
    for (auto& button : m_Call)
    {
        button.addListener(this);
        addChildComponent(button);
    }
    for (int i = 0; i < 2; ++i)
    {
        auto* display = m_MainDisplays.add(new DeviceDisplay3());
        // Presses on a label, or on a child of it, arrive in this component's mouseDown.
        display->addMouseListener(this, true);
        addAndMakeVisible(display);
    }
    for (int i = 0; i < 4; ++i)
    {
        auto* display = m_AlternateDisplays.add(new DeviceDisplay4(i >= 2));
        display->addMouseListener(this, true);
        addChildComponent(display);
    }
    SetChannel(0);
    ReturnToMainView();
}

DeviceKWLAN::~DeviceKWLAN()
{
    for (auto* display : m_MainDisplays)
        display->removeMouseListener(this);
    for (auto* display : m_AlternateDisplays)
        display->removeMouseListener(this);
}

//==============================================================================
void DeviceKWLAN::SetChannel(int key)
{
    // The current view decides which slot receives the key, so m_AltView must be right before the
    // call. The key is not range-checked: one that matches no label is stored and leaves
    // everything unmarked.
    if (m_AltView)
    {
        m_SelectedKey[1] = key;
        for (int n = 0; n < 4; ++n)
        {
            m_Talk[n].setVisible(true);
            m_Talk[n].setToggleState(key == n, juce::dontSendNotification);
        }
        for (auto& button : m_Call)
            button.setVisible(false);
        for (int n = 0; n < m_AlternateDisplays.size(); ++n)
            m_AlternateDisplays[n]->SetSelected(key == n);
    }
    else
    {
        m_SelectedKey[0] = key;
        for (int n = 0; n < 2; ++n)
        {
            m_Talk[n].setVisible(true);
            m_Talk[n].setToggleState(key == n, juce::dontSendNotification);
            m_Call[n].setVisible(true);
            m_Call[n].setToggleState(key == n, juce::dontSendNotification);
        }
        m_Talk[2].setVisible(false);
        m_Talk[3].setVisible(false);
        for (int n = 0; n < m_MainDisplays.size(); ++n)
            m_MainDisplays[n]->SetSelected(key == n);
    }
    repaint();
}

void DeviceKWLAN::_ShowView(bool alternate)
{
    // Set first, because SetChannel and resized both branch on it.
    m_AltView = alternate;
    for (auto* display : m_MainDisplays)
        display->setVisible(! alternate);
    for (auto* display : m_AlternateDisplays)
        display->setVisible(alternate);
    // Passing the view's own stored key restores its selection and also switches the talk and call
    // buttons to this view.
    SetChannel(m_SelectedKey[alternate ? 1 : 0]);
    m_AlternatePage.setToggleState(alternate);
    // The talk buttons have another size and place in each view.
    resized();
}

void DeviceKWLAN::ReturnToMainView()
{
    _ShowView(false);
}

//==============================================================================
void DeviceKWLAN::buttonClicked(juce::Button*)
{
    // The key buttons only show the selection; the labels choose the key.
}

void DeviceKWLAN::buttonClicked(KButtonBase* button)
{
    if (button != &m_AlternatePage)
        return;
    _ShowView(! m_AltView);
    m_Listener.OnDeviceButton();
}

void DeviceKWLAN::mouseDown(const juce::MouseEvent& e)
{
    // The event names the component that was pressed, which may be a child of the label. A press
    // on the bare picture matches no label and is ignored.
    const auto hit = [&e](juce::Component* display) {
        return display == e.eventComponent || display->isParentOf(e.eventComponent);
    };
    int key = -1;
    if (m_AltView)
    {
        for (int n = 0; n < m_AlternateDisplays.size(); ++n)
            if (hit(m_AlternateDisplays[n]))
                key = n;
    }
    else
    {
        for (int n = 0; n < m_MainDisplays.size(); ++n)
            if (hit(m_MainDisplays[n]))
                key = n;
    }
    if (key < 0)
        return;
    SetChannel(key);
    m_Listener.OnDeviceButton();
}

//==============================================================================
void DeviceKWLAN::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff333c40));
    // Each key's screen is its own picture, decoded when that key is first shown.
    const int index = GetShownImageIndex();
    // Guards the picture lookup, since SetChannel accepts any key.
    if (index < 0 || index >= ImageCount || m_PictureArea.isEmpty())
        return;
    // Relies on the six wireless pictures being consecutive in the enum, main view first: key 2 of
    // the alternate view has index 4, which is KWLANAlternateKey2.
    if (const auto image = DevicePictureImages::Get(DevicePictureImages::KWLANMainKey0 + index); image.isValid())
        g.drawImage(image, m_PictureArea, juce::RectanglePlacement::centred);
}

void DeviceKWLAN::resized()
{
    // Every key's screen has the size of the first, which places the keys.
    const auto first = DevicePictureImages::GetBounds(DevicePictureImages::KWLANMainKey0);
    if (first.getWidth() > 0 && first.getHeight() > 0)
    {
        // The picture is fitted into the right two thirds, leaving the left third for the page
        // button. A 312 by 432 picture in a 900 by 432 component is centred between 300 and 900,
        // so it starts at x 444.
        const auto fitted =
            juce::RectanglePlacement(juce::RectanglePlacement::centred)
                .appliedTo(first.toFloat(),
                           juce::Rectangle<int>(getWidth() / 3, 0, 2 * getWidth() / 3, getHeight()).toFloat());
        m_PictureArea = { (float) (int) fitted.getX(), (float) (int) fitted.getY(), (float) (int) fitted.getWidth(),
                          (float) (int) fitted.getHeight() };
    }
    else
    {
        // Without a readable size the area is empty: paint draws no picture and the labels shrink
        // to nothing.
        m_PictureArea = { 0.0f, 0.0f, (float) first.getWidth(), (float) first.getHeight() };
    }

    m_AlternatePage.AdjustWidthForHeight(kButtonHeight, 0);
    // Centres the button in the space left of the picture. Its width must be adjusted before this:
    // 100 wide beside a picture at x 444 gives x 172.
    m_AlternatePage.setTopLeftPosition(((int) m_PictureArea.getX() - m_AlternatePage.getWidth()) / 2,
                                       (getHeight() - kButtonHeight) / 2);

    const float X = m_PictureArea.getX(), Y = m_PictureArea.getY();
    const float W = m_PictureArea.getWidth(), H = m_PictureArea.getHeight();
    // Positions are measured on a 312 by 432 picture and scaled to the drawn one. Two columns of
    // 74 with a gap of 4 make up the full label width of 152.
    const float u = X + 40.0f / 312.0f * W, u2 = X + 118.0f / 312.0f * W;
    const float d = 152.0f / 312.0f * W, c = 74.0f / 312.0f * W;
    const float yt = Y + 32.0f / 432.0f * H, yb = Y + 220.0f / 432.0f * H;
    const float a = 182.0f / 432.0f * H;

    m_MainDisplays[0]->setBounds((int) u, (int) yt, (int) d, (int) a);
    m_MainDisplays[1]->setBounds((int) u, (int) yb, (int) d, (int) a);
    const float altX[4] = { u, u2, u, u2 };
    const float altY[4] = { yt, yt, yb, yb };
    for (int n = 0; n < 4; ++n)
        m_AlternateDisplays[n]->setBounds((int) altX[n], (int) altY[n], (int) c, (int) a);

    if (! m_AltView)
    {
        // Talk sits at the label's lower right, and call is centred in what remains to its left.
        // With a label 152 wide at x 40, talk is 91 wide at 101 and call 45 wide at 48.
        const int e = (int) (0.6f * d);
        const int f = (int) (0.3f * d);
        const float rows[2] = { yt, yb };
        for (int n = 0; n < 2; ++n)
        {
            const int talkX = (int) (u + d - (float) e);
            m_Talk[n].setBounds(talkX, (int) (rows[n] + a - (float) e) - 2, e, e);
            m_Call[n].setBounds((int) (((float) talkX - u - (float) f) / 2.0f + u), (int) (rows[n] + a - (float) f) - 2,
                                f, f);
        }
    }
    else
    {
        // Upper buttons end at their label's lower edge and lower ones begin at their label's
        // upper edge, so both rows meet towards the middle, away from the names. The call buttons
        // are hidden here and need no bounds.
        const int g = (int) (0.45f * d);
        for (int n = 0; n < 4; ++n)
        {
            const float column = n % 2 == 0 ? u : u2;
            const int y = n < 2 ? (int) (yt + a - (float) g) : (int) yb;
            m_Talk[n].setBounds((int) (column + (c - (float) g) / 2.0f), y, g, g);
        }
    }
}

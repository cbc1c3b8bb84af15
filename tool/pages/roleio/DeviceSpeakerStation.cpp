/*
 * Shows a twelve-key station whose lower four positions are shared by two views. Keys 0 to 3 are
 * the upper ones, 4 to 7 the lower ones of the main view and 8 to 11 those of the alternate view.
 * Button clicks and label presses are turned into such a number and passed to SetChannel, which
 * updates all marks; the listener is told afterwards. SetAltView swaps picture and lower labels
 * and moves the selection along. Child positions follow from the fitted picture.
 */
#include "tool/pages/roleio/DeviceSpeakerStation.h"

#include "tool/pages/roleio/DevicePictureImages.h"

DeviceSpeakerStation::DeviceSpeakerStation(Listener& listener) : ShadowedComponent(true, {}), m_Listener(listener)
{
    setOpaque(true);
    for (int i = 0; i < 4; ++i)
        m_TalkButtons.add(new DeviceTalkButton());
    for (int i = 0; i < 4; ++i)
        m_CallButtons.add(new DeviceCallButton());
    for (const char* label : { "A", "B", "C", "D" })
        m_LowerButtons.add(new DeviceRectButton(label));
    // Gathers the three button kinds under their common base so that one loop can register and
    // show them.
    juce::Array<juce::Button*> buttons;
    buttons.addArray(m_TalkButtons);
    buttons.addArray(m_CallButtons);
    buttons.addArray(m_LowerButtons);
    for (auto* button : buttons)
    {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    for (int i = 0; i < 4; ++i)
    {
        auto* display = m_UpperDisplays.add(new DeviceDisplay1(i % 2 == 0));
        display->addMouseListener(this, true);
        addAndMakeVisible(display);
    }
    for (int i = 0; i < 8; ++i)
    {
        auto* display = m_LowerDisplays.add(new DeviceDisplay2(i % 2 == 0));
        display->addMouseListener(this, true);
        addAndMakeVisible(display);
    }
    SetChannel(0);
    // Completes the set-up: it chooses the picture and hides the lower labels of the alternate
    // view.
    SetAltView(false);
}

DeviceSpeakerStation::~DeviceSpeakerStation()
{
    for (auto* display : m_UpperDisplays)
        display->removeMouseListener(this);
    for (auto* display : m_LowerDisplays)
        display->removeMouseListener(this);
}

//==============================================================================
void DeviceSpeakerStation::SetChannel(int key)
{
    m_SelectedKey = key;
    for (int i = 0; i < 4; ++i)
    {
        m_TalkButtons[i]->setToggleState(key == i, juce::dontSendNotification);
        m_UpperDisplays[i]->SetSelected(key == i);
        // The same four buttons serve both views. In the alternate view key 9 marks button 1 and
        // lower label 5; in the main view key 5 marks button 1 and lower label 1.
        m_LowerButtons[i]->setToggleState(key == (m_AltView ? 8 : 4) + i, juce::dontSendNotification);
    }
    for (int j = 0; j < 8; ++j)
        m_LowerDisplays[j]->SetSelected(key == 4 + j);
}

void DeviceSpeakerStation::SetAltView(bool alternate)
{
    m_AltView = alternate;
    m_Picture = alternate ? DevicePictureImages::SpeakerStationAlternate : DevicePictureImages::SpeakerStationMain;
    // Labels 0 to 3 belong to the main view, 4 to 7 to the alternate one.
    for (int j = 0; j < 8; ++j)
        m_LowerDisplays[j]->setVisible((j >= 4) == alternate);
    // A lower selection stays at its position when the view changes: key 5 becomes 9 and back
    // again. Upper keys are the same in both views, but SetChannel still runs to refresh the
    // marks. This must follow the change of m_AltView, which SetChannel reads.
    if (alternate && m_SelectedKey >= 4 && m_SelectedKey <= 7)
        SetChannel(m_SelectedKey + 4);
    else if (! alternate && m_SelectedKey >= 8 && m_SelectedKey <= 11)
        SetChannel(m_SelectedKey - 4);
    else
        SetChannel(m_SelectedKey);
    // The two pictures may differ in size, so the layout is computed again from the new one.
    resized();
    repaint();
}

//==============================================================================
void DeviceSpeakerStation::buttonClicked(juce::Button* button)
{
    int key = -1;
    for (int i = 0; i < 4; ++i)
    {
        // Talk and call of one upper key both select that key; the lower buttons depend on the
        // view.
        if (button == m_TalkButtons[i] || button == m_CallButtons[i])
            key = i;
        else if (button == m_LowerButtons[i])
            key = (m_AltView ? 8 : 4) + i;
    }
    if (key < 0)
        return;
    SetChannel(key);
    m_Listener.OnDeviceButton();
}

void DeviceSpeakerStation::mouseDown(const juce::MouseEvent& e)
{
    // The component's own presses arrive here too, besides those forwarded from the labels. On the
    // bare picture only the toggle area reacts.
    if (e.eventComponent == this)
    {
        if (m_ViewToggleArea.contains(e.getPosition()))
        {
            SetAltView(! m_AltView);
            m_Listener.OnDeviceButton();
        }
        return;
    }
    const auto hit = [&e](juce::Component* display) {
        return display == e.eventComponent || display->isParentOf(e.eventComponent);
    };
    int key = -1;
    for (int i = 0; i < 4; ++i)
        if (hit(m_UpperDisplays[i]))
            key = i;
    // Lower labels are numbered across both views, so 4 + j is already the final key and needs no
    // look at m_AltView.
    for (int j = 0; j < 8; ++j)
        if (hit(m_LowerDisplays[j]))
            key = 4 + j;
    if (key < 0)
        return;
    SetChannel(key);
    m_Listener.OnDeviceButton();
}

//==============================================================================
juce::Image DeviceSpeakerStation::GetImage() const
{
    return DevicePictureImages::Get(m_Picture);
}

void DeviceSpeakerStation::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff333c40));
    if (m_PictureArea.isEmpty())
        return;
    if (const auto image = DevicePictureImages::Get(m_Picture); image.isValid())
        g.drawImage(image, m_PictureArea, juce::RectanglePlacement::centred);
}

void DeviceSpeakerStation::paintOverChildren(juce::Graphics&) {}

void DeviceSpeakerStation::resized()
{
    // Stays empty when the picture has no readable size; every scaled width and height below is
    // then zero.
    m_PictureArea = {};
    if (const auto bounds = DevicePictureImages::GetBounds(m_Picture); ! bounds.isEmpty())
    {
        // Keeps 7 pixels free above and below: a component 1504 by 210 shows a 1504 by 196 picture
        // unscaled at y 7.
        const auto fitted = juce::RectanglePlacement(juce::RectanglePlacement::centred)
                                .appliedTo(bounds.toFloat(), juce::Rectangle<float>(0.0f, 7.0f, (float) getWidth(),
                                                                                    (float) (getHeight() - 14)));
        m_PictureArea = { (float) (int) fitted.getX(), (float) (int) fitted.getY(), (float) (int) fitted.getWidth(),
                          (float) (int) fitted.getHeight() };
    }
    const float X = m_PictureArea.getX(), Y = m_PictureArea.getY();
    const float W = m_PictureArea.getWidth(), H = m_PictureArea.getHeight();
    // These helpers convert measurements on a 1504 by 196 picture: w and h scale lengths, xAt and
    // yAt also add the picture's origin.
    const auto w = [W](float a) { return (int) (a / 1504.0f * W); };
    const auto h = [H](float b) { return (int) (b / 196.0f * H); };
    const auto xAt = [X, W](float a) { return (int) (X + a / 1504.0f * W); };
    const auto yAt = [Y, H](float b) { return (int) (Y + b / 196.0f * H); };

    const int top = yAt(14.0f);
    const float upperX[4] = { 170.0f, 265.0f, 597.0f, 693.0f };
    const int displayW = w(90.0f), displayH = h(152.0f);
    // Both sides are taken from the height, which keeps the round buttons square in their bounds.
    const int talkSide = h(80.0f), callSide = h(65.0f);
    for (int i = 0; i < 4; ++i)
    {
        const int x = xAt(upperX[i]);
        m_UpperDisplays[i]->setBounds(x, top, displayW, displayH);
        // Buttons lie on the outer side of each pair of labels. Unscaled, label 0 at x 170 has its
        // talk button at 170 - 80 - 2 = 88, and label 1 at x 265 has it at 265 + 90 + 2 = 357.
        const bool leftOfDisplay = i % 2 == 0;
        const int talkX = leftOfDisplay ? x - talkSide - w(2.0f) : x + displayW + w(2.0f);
        m_TalkButtons[i]->setBounds(talkX, top, talkSide, talkSide);
        const int callX = leftOfDisplay ? x - callSide - w(20.0f) : x + displayW + w(20.0f);
        m_CallButtons[i]->setBounds(callX, top + displayH - callSide, callSide, callSide);
    }

    const int lowerW = w(90.0f), lowerH = h(72.0f);
    const int columnX[2] = { xAt(1017.0f), xAt(1113.0f) };
    const int rowY[2] = { top, yAt(93.0f) };
    const int buttonW = w(70.0f), buttonH = h(50.0f);
    for (int j = 0; j < 8; ++j)
    {
        // Labels j and j + 4 share a spot, as only one of them is visible at a time. Label 6 has
        // spot 2: first column, second row.
        const int spot = j % 4;
        m_LowerDisplays[j]->setBounds(columnX[spot % 2], rowY[spot / 2], lowerW, lowerH);
    }
    for (int i = 0; i < 4; ++i)
    {
        // A and C stand left of the first column, B and D right of the second, each centred on its
        // row's height.
        const int x = i % 2 == 0 ? columnX[0] - buttonW - w(2.0f) : columnX[1] + lowerW + w(2.0f);
        m_LowerButtons[i]->setBounds(x, rowY[i / 2] + (lowerH - buttonH) / 2, buttonW, buttonH);
    }
    // A plain rectangle that mouseDown tests, not a child component, so it has to be recomputed
    // with each layout.
    m_ViewToggleArea = { xAt(1352.2f), yAt(72.0f), w(70.0f), h(50.0f) };
}

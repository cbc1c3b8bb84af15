/*
 * Lays out and paints a title strip and turns clicks on its child buttons into listener calls
 * carrying an integer id. Each added button stores that id as a component property, which lookups
 * and click handling read back. Layout runs from the right edge leftwards in the order the buttons
 * were added, and happens in resized(), not when a button is added. The title and other texts are
 * painted on the bar itself, so child buttons cover them where they overlap.
 */
#include "widgets/buttons/KTitleBar.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/look/ImageResources.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/buttons/KOnOffButton.h"
#include "widgets/buttons/KTextButton.h"

namespace
{
constexpr int kSpacing = 7;
constexpr int kMaxButtonHeight = 25;
const juce::Identifier kButtonIdProperty("btnID");
const juce::Identifier kCenterXProperty("CENTERX");

// Takes a pointer to the font member, so the missing layout manager is handled once for both fonts
// used here.
juce::Font LayoutFont(juce::Font KLayoutManager::*font)
{
    if (auto* layout = KLayoutManager::GetDefault())
        return layout->*font;
    return juce::Font(17.5f);
}

int PropertyInt(const juce::Component& c, const juce::Identifier& name, int missing)
{
    // A null pointer tells an unset property from one that holds 0, which a plain read could not.
    const juce::var* value = c.getProperties().getVarPointer(name);
    return value != nullptr ? (int) *value : missing;
}
} // namespace

KTitleBar::KTitleBar(int helpId)
    : ShadowedComponent(true, juce::String()),
      m_OpenCloseButton(KLayoutManager::MT_ThirdOfHeight, ImageResources::IMG_ChevronOpen,
                        ImageResources::IMG_ChevronClosed, CPID_WidgetOptionalButton_Fg, CPID_WidgetOptionalButton_Fg,
                        0),
      m_TextColourIds { CPID_StackableList_TitleBar_Fg, CPID_StackableList_TitleBar_AltFg },
      m_BackgroundColourIds { CPID_StackableList_TitleBar_Bkg, CPID_StackableList_TitleBar_AltBkg },
      m_HelpHandler(this, helpId)
{
    m_OpenCloseButton.addListener(this);
    // Added hidden; until an owner makes it visible, resized() reserves no space for it.
    addChildComponent(m_OpenCloseButton);
    setBounds(getX(), getY(), 100, GetPreferredHeight());
    // True asks for events from nested children too, so entering a button is heard as well as
    // entering the bar.
    addMouseListener(&m_MouseWatcher, true);
}

KTitleBar::~KTitleBar()
{
    // The watcher is destroyed before the public members and the component base, so it is taken
    // off while both sides still exist.
    removeMouseListener(&m_MouseWatcher);
    m_OpenCloseButton.removeListener(this);
}

void KTitleBar::_AddButton(int buttonId, std::unique_ptr<KButtonBase> button)
{
    button->addListener(this);
    button->getProperties().set(kButtonIdProperty, buttonId);
    addAndMakeVisible(*button);
    // Ownership passes to the array. The button has no bounds yet and appears once resized() has
    // run.
    m_Buttons.add(button.release());
}

void KTitleBar::AddTextButton(int buttonId, const juce::String& text, int helpId)
{
    _AddButton(buttonId, std::make_unique<KTextButton>(text, CPID_WidgetOptionalButton_Fg,
                                                       CPID_WidgetOptionalButton_Bkg, CPID_WidgetOptionalButton_Down_Fg,
                                                       CPID_WidgetOptionalButton_Down_Bkg, helpId, false));
}

void KTitleBar::AddOnOffButton(int buttonId, const juce::String& label, const juce::String& onText,
                               const juce::String& offText, int helpId)
{
    _AddButton(buttonId,
               std::make_unique<KOnOffButton>(label, onText, offText, CPID_StackableList_OptionalButton_Label_Fg,
                                              CPID_StackableList_OptionalButton_Label_Bkg, helpId));
}

void KTitleBar::AddFloatingText(const juce::String& text)
{
    auto* floating = m_FloatingTexts.add(new FloatingText());
    // The text is drawn from x 0 until the owner writes another x, and nothing here asks for a
    // repaint.
    floating->text = text;
}

KButtonBase* KTitleBar::_FindButton(int buttonId) const
{
    // With duplicate ids the button added first wins, and later ones cannot be reached by id.
    for (auto* button : m_Buttons)
        if (PropertyInt(*button, kButtonIdProperty, 0) == buttonId)
            return button;
    return nullptr;
}

void KTitleBar::SetButtonToggleState(int buttonId, bool on)
{
    if (auto* button = _FindButton(buttonId))
        button->setToggleState(on);
}

bool KTitleBar::GetButtonToggleState(int buttonId)
{
    auto* button = _FindButton(buttonId);
    // An unknown id reads as off.
    return button != nullptr && button->getToggleState();
}

void KTitleBar::SetButtonVisible(int buttonId, bool visible)
{
    if (auto* button = _FindButton(buttonId))
        button->setVisible(visible);
    // Lays the row out again, so a hidden button leaves no gap and a shown one gets its place.
    resized();
}

void KTitleBar::SetButtonCenterX(int buttonId, int x)
{
    auto* button = _FindButton(buttonId);
    if (button == nullptr)
        return;
    // The property makes the position last through later layouts; a negative x puts the button
    // back into the row at the next resized(). The move below is immediate: x 200 with a 60 pixel
    // button gives a left edge of 170.
    button->getProperties().set(kCenterXProperty, x);
    if (x >= 0)
        button->setTopLeftPosition(x - button->getWidth() / 2, 0);
}

void KTitleBar::SetTextButtonHelpID(int buttonId, int helpId)
{
    // Ids of on/off buttons and unknown ids fall through the cast and are ignored.
    if (auto* button = dynamic_cast<KTextButton*>(_FindButton(buttonId)))
        button->SetHelpID(helpId);
}

void KTitleBar::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // Masking with 1 keeps any index inside the two-entry array, so 2 acts as 0 and 3 as 1.
    g.fillAll(findColour(m_BackgroundColourIds[m_BackgroundColourIndex & 1]));

    g.setColour(findColour(m_TextColourIds[m_TextColourIndex & 1]));
    g.setFont(LayoutFont(&KLayoutManager::m_FontSemiBold));
    // At width 300 and indent 20 the title starts at 27 and is 266 wide, ending 7 pixels before
    // the right edge; longer titles get an ellipsis.
    g.drawText(m_Title, m_TitleIndent + kSpacing, 0, w - m_TitleIndent - 2 * kSpacing, h,
               juce::Justification::centredLeft, true);

    g.setFont(LayoutFont(&KLayoutManager::m_FontRegular));
    if (m_SecondText.isNotEmpty())
        g.drawText(m_SecondText, w / 2, 0, w - w / 2 - kSpacing, h, juce::Justification::centredLeft, true);
    for (auto* floating : m_FloatingTexts)
        g.drawText(floating->text, floating->x, 0, w - floating->x, h, juce::Justification::centredLeft, true);
}

void KTitleBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // This is the right edge of the space still free, and each placed item moves it left. With
    // width 400, height 35, no margin and a visible chevron, d is 24, the chevron starts at 369
    // and the edge becomes 362. A 60 pixel button then starts at 302, leaving 295 for the next
    // one.
    int right = m_RightMargin ? w - kSpacing : w;

    if (m_OpenCloseButton.isVisible())
    {
        const int d = (int) ((float) h * 0.7f);
        m_OpenCloseButton.setBounds(right - d - kSpacing, (h - d) / 2, d, d);
        right -= d + 2 * kSpacing;
    }

    for (auto* button : m_Buttons)
    {
        if (! button->isVisible())
            continue;
        const int bh = juce::jmin(h, kMaxButtonHeight);
        // A fixed width overrides each button's own measurement; otherwise the button sizes itself
        // and its width is read back below.
        if (m_FixedButtonWidth > 0)
            button->setSize(m_FixedButtonWidth, bh);
        else
            button->AdjustWidthForHeight(bh, 0);
        const int bw = button->getWidth();
        const int centreX = PropertyInt(*button, kCenterXProperty, -1);
        const int x = centreX >= 0 ? centreX - bw / 2 : right - bw;
        button->setBounds(x, (h - bh) / 2, bw, button->getHeight());
        // A button pinned by its centre moves the edge too, so those added after it continue to
        // its left: centre 200 and width 60 give x 170 and a new edge of 163.
        right = x - kSpacing;
    }
}

void KTitleBar::buttonClicked(KButtonBase* button)
{
    // The chevron carries no id property, so it has to be recognised by address before the id
    // lookup, which would report it as 0.
    if (button == &m_OpenCloseButton)
    {
        m_Listeners.call([](Listener& l) { l.OnTitleBar_ToggleOpenState(); });
        return;
    }
    const int buttonId = button != nullptr ? PropertyInt(*button, kButtonIdProperty, 0) : 0;
    m_Listeners.call([buttonId](Listener& l) { l.OnTitleBar_ButtonClick(buttonId); });
}

void KTitleBar::MouseWatcher::mouseEnter(const juce::MouseEvent&)
{
    // Moving from the bar onto one of its buttons produces an exit followed by an enter, so an
    // exit alone does not mean the mouse has left the strip.
    m_Bar.m_Listeners.call([](Listener& l) { l.OnTitleBar_MouseEnter(); });
}

void KTitleBar::MouseWatcher::mouseExit(const juce::MouseEvent&)
{
    m_Bar.m_Listeners.call([](Listener& l) { l.OnTitleBar_MouseExit(); });
}

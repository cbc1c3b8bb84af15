/*
 * Draws one note card and handles its buttons. Update stores the content and sets the buttons,
 * _UpdateContent hands the text to the body viewer, and _Relayout has the card measured, placed
 * and painted again. GetExpectedHeight also sizes the viewers, and resized places the rest by
 * those sizes, so measuring has to come before placing. Clicks on the action buttons only queue a
 * message with the item's id; the History button opens and closes the older notes within the card.
 */
#include "hub/panels/ReleaseNote.h"

#include "foundation/MessageQueue.h"
#include "hub/messages/AppMessageIDs.h"
#include "widgets/lists/VariableHeightItemListBox.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/look/KLookAndFeel.h"

namespace
{
// The hub's custom colours of the buttons: "Install", "Open", "Update" (text, background each).
constexpr int kInstallFg = 109, kInstallBkg = 110;
constexpr int kOpenFg = 111, kOpenBkg = 112;
constexpr int kUpdateFg = 113, kUpdateBkg = 114;

constexpr int kMargin = 7;
constexpr int kPictureStrip = 60;
constexpr int kPictureSize = 48;
constexpr int kButtonHeight = 25;
constexpr int kHistoryHeight = 17;
// Added below the body once the History button shows: 17 for the button, the other 29 left free
// under it or under the open history.
constexpr int kHistoryBlock = 46;

const char* const kOpen = "Open";
const char* const kInstall = "Install";
const char* const kUpdate = "Update";
const char* const kHistory = "History";

// Multiplies each colour part by numerator / denominator and leaves alpha alone. The product is an
// int, so 255 at 5/7 goes through 1275 to 182 without overflowing.
juce::Colour Scaled(juce::Colour colour, int numerator, int denominator)
{
    auto part = [&](juce::uint8 value) { return (juce::uint8)(value * numerator / denominator); };
    return juce::Colour(part(colour.getRed()), part(colour.getGreen()), part(colour.getBlue()), colour.getAlpha());
}

juce::Colour Palette(int colourId)
{
    if (auto* lookAndFeel = KLookAndFeel::GetDefault())
        return lookAndFeel->findColour(colourId);
    return juce::Colours::grey;
}

float CaptionWidth(const juce::String& text, float height)
{
    return juce::Font(height).getStringWidthFloat(text);
}

void SetupViewer(HTMLEditor& viewer, int baseFontSize)
{
    HTMLEditor_Style style(baseFontSize, Scaled(Palette(CPID_WidgetOptionContent_Fg), 5, 7));
    if (auto* lookAndFeel = KLookAndFeel::GetDefault())
        if (auto typeface = lookAndFeel->GetTypeface(KLookAndFeel::TF_Regular))
            style.SetupFonts(typeface, baseFontSize);
    viewer.style = style;
}
} // namespace

const char* const ReleaseNote::CutNote = "The rest of this note was cut: it is too long to show.";

ReleaseNote::ReleaseNote(int baseFontSize, juce::Colour background, IHTMLEditor_ResourceCache* pictures)
    : m_Background(background), m_OpenButton(kOpen, kOpenFg, kOpenBkg, kOpenFg, kOpenBkg, 0, false),
      m_HistoryButton(kHistory, CPID_Header_ButtonFg, CPID_Header_ButtonBkg, CPID_Header_ButtonBkg,
                      CPID_Header_ButtonFg, 0, false),
      m_BodyViewer(pictures, false, nullptr), m_HistoryViewer(pictures, false, nullptr)
{
    SetupViewer(m_BodyViewer, baseFontSize);
    SetupViewer(m_HistoryViewer, baseFontSize);
    addAndMakeVisible(m_BodyViewer);
    addChildComponent(m_HistoryViewer);
    // The button must exist from the start, since _ButtonWidth and resized use it without a null
    // check; it stays hidden until Update shows it.
    _MakeActionButton(false);
    for (auto* button : { &m_OpenButton, &m_HistoryButton })
    {
        addChildComponent(*button);
        button->addListener(this);
    }
    triggerAsyncUpdate();
}

ReleaseNote::~ReleaseNote()
{
    // Drops an update still waiting, so none is delivered to a card that is gone.
    cancelPendingUpdate();
}

juce::String ReleaseNote::LimitText(const juce::String& text)
{
    if (text.length() <= MaxTextLength)
        return text;
    // The limit applies to the text with its markup; the closing remark comes on top of it.
    return text.substring(0, MaxTextLength) + "<p><i>" + juce::translate(CutNote) + "</i></p>";
}

void ReleaseNote::Update(const juce::String& text, const juce::String& history, const juce::Image& image,
                         const juce::String& title, const juce::String& subtitle, const juce::String& info, int id,
                         int flags)
{
    m_Text = LimitText(text);
    m_History = LimitText(history);
    m_Image = image;
    m_Title = title;
    m_Subtitle = subtitle;
    m_Info = info;
    m_ID = id;

    m_OpenButton.setVisible((flags & RNF_Installed) != 0);
    const bool install = (flags & RNF_CanInstall) != 0;
    const bool update = (flags & RNF_UpdateAvailable) != 0;
    // Install wins when both flags are set. With neither, the old button is kept and merely
    // hidden.
    if (install || update)
        _MakeActionButton(! install);
    m_pActionButton->setVisible(install || update);
    // Comes last, as it builds and measures from the fields and button states set above.
    _UpdateContent();
}

void ReleaseNote::_MakeActionButton(bool update)
{
    // A button that already has the right caption is kept, with its listener.
    if (m_pActionButton != nullptr && m_pActionButton->GetCaption() == (update ? kUpdate : kInstall))
        return;
    // The assignment deletes the previous button, which takes itself out of the card.
    m_pActionButton =
        update ? std::make_unique<KTextButton>(kUpdate, kUpdateFg, kUpdateBkg, kUpdateFg, kUpdateBkg, 0, false)
               : std::make_unique<KTextButton>(kInstall, kInstallFg, kInstallBkg, kInstallFg, kInstallBkg, 0, false);
    addChildComponent(*m_pActionButton);
    m_pActionButton->addListener(this);
}

void ReleaseNote::_UpdateContent()
{
    m_ImageStrip = m_Image.isValid() ? kPictureStrip : 0;
    const juce::String body = m_Image.isValid() ? "<hr><div>" + m_Text + "</div>" : "<div>" + m_Text + "</div>";
    m_BodyViewer.SetDocumentAndCreateDOM(body);
    m_HistoryButton.setVisible(m_History.isNotEmpty());
    if (m_History.isEmpty())
    {
        // Without older notes the history must also count as closed, or a later measurement could
        // still add its height.
        m_HistoryButton.setToggleState(false);
        m_HistoryViewer.setVisible(false);
    }
    _Relayout();
}

// A card in a list leaves its height to the owner, because the other cards move too; one without
// an owner resizes itself, once it has a width.
void ReleaseNote::_Relayout()
{
    if (m_Owner != nullptr)
        m_Owner->RecalcViewportSize();
    else if (getWidth() > 0)
        setSize(getWidth(), GetExpectedHeight(getWidth()));
    // Called directly because setSize does nothing when the size is unchanged, while the viewers
    // may have new heights.
    resized();
    repaint();
}

void ReleaseNote::handleAsyncUpdate()
{
    if (m_bPendingUpdate)
    {
        m_bPendingUpdate = false;
        // This repaints by way of _Relayout, hence the return.
        _UpdateContent();
        return;
    }
    repaint();
}

// At width 400 the body is 386 wide and the history 372. A body 100 high under a picture strip of
// 60 gives 167 without older notes and 206 with them; when open, the history's own height is
// added.
int ReleaseNote::GetExpectedHeight(int width)
{
    int w = 0, h = 0;
    m_BodyViewer.GetSizeForWidthAndAspectRatio(width - 2 * kMargin, -1.0f, w, h);
    m_BodyViewer.setSize(w, h);
    int height = h + m_ImageStrip;
    if (! m_HistoryButton.isVisible())
        return height + kMargin;
    height += kHistoryBlock;
    if (m_HistoryButton.getToggleState())
    {
        m_HistoryViewer.GetSizeForWidthAndAspectRatio(width - 4 * kMargin, -1.0f, w, h);
        m_HistoryViewer.setSize(w, h);
        height += h;
    }
    return height;
}

int ReleaseNote::_ButtonWidth() const
{
    // Both buttons take the width of the wider caption, so their edges line up.
    const float widest =
        juce::jmax(CaptionWidth(m_OpenButton.GetCaption(), 20.0f), CaptionWidth(m_pActionButton->GetCaption(), 20.0f));
    return (int) std::ceil(widest) + 20;
}

void ReleaseNote::resized()
{
    const int width = getWidth();
    m_BodyViewer.setTopLeftPosition(kMargin, m_ImageStrip);

    const int buttonWidth = _ButtonWidth();
    const int buttonX = width - kMargin - buttonWidth;
    // With a strip of 60 this button sits at y 17, inside the strip, and the action button at y
    // 86, beside the body.
    m_OpenButton.setBounds(buttonX, (m_ImageStrip - kButtonHeight) / 2, buttonWidth, kButtonHeight);
    m_pActionButton->setBounds(buttonX, m_ImageStrip + 26, buttonWidth, kButtonHeight);

    // Relies on the height GetExpectedHeight last gave the body viewer.
    const int bodyBottom = m_BodyViewer.getBottom();
    const int historyWidth = (int) std::ceil(CaptionWidth(m_HistoryButton.GetCaption(), 13.6f)) + 20;
    m_HistoryButton.setBounds(2 * kMargin, bodyBottom, historyWidth, kHistoryHeight);
    m_HistoryViewer.setTopLeftPosition(2 * kMargin, bodyBottom + kHistoryHeight);
}

juce::Font ReleaseNote::_HeadingFont() const
{
    if (auto* layout = KLayoutManager::GetDefault())
        return layout->m_FontBold.withHeight(18.0f);
    return juce::Font(18.0f, juce::Font::bold);
}

juce::Font ReleaseNote::_TextFont() const
{
    if (auto* layout = KLayoutManager::GetDefault())
        return layout->m_FontRegular.withHeight(15.0f);
    return juce::Font(15.0f);
}

void ReleaseNote::paint(juce::Graphics& g)
{
    g.fillAll(m_Background);
    if (m_HistoryViewer.isVisible())
    {
        // Scaling keeps alpha, so a transparent card would get an invisible history box; the
        // widget background stands in for it.
        const auto base = m_Background.isTransparent() ? Palette(CPID_WidgetContent_Bkg) : m_Background;
        g.setColour(Scaled(base, 5, 6));
        g.fillRect(m_HistoryViewer.getBounds());
    }
    if (! m_Image.isValid())
        return;

    // A strip of 60 leaves a margin of 6 around the 48 pixel picture, and the text starts at x 61.
    const int m = (m_ImageStrip - kPictureSize) / 2;
    g.drawImage(m_Image, juce::Rectangle<float>((float) m, (float) m, (float) kPictureSize, (float) kPictureSize),
                juce::RectanglePlacement::stretchToFit);
    g.setColour(Palette(CPID_WidgetOptionContent_Fg));
    const int x = m + 55;
    // The lines end before the Open button's place even while it is hidden.
    const int right = m_OpenButton.getX() - kMargin;
    const int lineWidth = juce::jmax(0, right - x);
    const auto text = _TextFont();
    g.setFont(_HeadingFont());
    g.drawText(m_Title, x, 7, lineWidth, 18, juce::Justification::centredLeft, true);
    g.setFont(text);
    g.drawText(m_Subtitle, x, 25, lineWidth, (int) std::ceil(text.getHeight()), juce::Justification::centredLeft, true);
    g.setFont(text.withHeight(12.0f));
    // With the text font at height 15 this line starts at y 43, below the subtitle, and ends at
    // 55, within the strip.
    g.drawText(m_Info, x, (int) text.getHeight() + 28, lineWidth, 12, juce::Justification::centredLeft, true);
}

void ReleaseNote::buttonClicked(KButtonBase* button)
{
    if (button == &m_OpenButton)
    {
        MessageQueue::QueueMessage(new Msg_ReleaseNote_LaunchApp(m_ID));
        return;
    }
    if (button == m_pActionButton.get())
    {
        MessageQueue::QueueMessage(new Msg_ReleaseNote_InstallApp(m_ID));
        return;
    }
    if (button != &m_HistoryButton)
        return;
    const bool on = ! m_HistoryButton.getToggleState();
    m_HistoryButton.setToggleState(on);
    // The older notes are parsed only on opening, and before _Relayout, which measures them.
    if (on)
        m_HistoryViewer.SetDocumentAndCreateDOM("<div>" + m_History + "</div>");
    m_HistoryViewer.setVisible(on);
    _Relayout();
}

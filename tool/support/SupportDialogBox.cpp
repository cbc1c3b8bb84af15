/*
 * Lays out and paints a two-part notice above an animated logo strip. One layout helper serves
 * both the size request and the painting, so the text wraps alike when the page gets the size it
 * asked for. Showing the page starts the logo's animation and closing it stops the animation; the
 * footer button hands the cancellation to the callback given at construction.
 */
#include "tool/support/SupportDialogBox.h"

namespace
{
const char* const kHeading = "Data Collection\n\n";
const char* const kBody =
    "As long as you see this window:\n- Please do not interact with korVane devices as diagnostic data is "
    "collected.\n- Do not remove or power off devices during this time.\nThis process takes several minutes "
    "depending on the size of your installation.";
constexpr float kHeadingHeight = 22.0f;
constexpr float kBodyHeight = 20.0f;
constexpr int kMargin = 20;
} // namespace

SupportDialogBox::SupportDialogBox(std::function<void()> onCancel) : m_OnCancel(std::move(onCancel))
{
    addAndMakeVisible(m_Logo);
}

SupportDialogBox::~SupportDialogBox() = default;

juce::TextLayout SupportDialogBox::_Layout(const juce::String& text, float height, juce::Justification justification,
                                           float width) const
{
    auto& lf = getLookAndFeel();
    const auto colour = lf.isColourSpecified(TextColourID) ? lf.findColour(TextColourID) : juce::Colours::white;
    juce::AttributedString s;
    s.setJustification(justification);
    s.setWordWrap(juce::AttributedString::byWord);
    s.append(juce::translate(text), juce::Font(height), colour);
    juce::TextLayout layout;
    // A page narrower than its two margins makes paint pass a negative width, so the layout gets
    // at least 1.
    layout.createLayout(s, juce::jmax(1.0f, width));
    return layout;
}

void SupportDialogBox::GetExpectedSize(int maxWidth, int maxHeight, int& width, int& height)
{
    juce::ignoreUnused(maxHeight);
    const float third = (float) maxWidth / 3.0f;
    const auto heading = _Layout(kHeading, kHeadingHeight, juce::Justification::centred, third);
    const auto body = _Layout(kBody, kBodyHeight, juce::Justification::left, third);
    // With a maxWidth of 1200 this asks for 440; paint takes two margins of 20 off again and wraps
    // at the same 400.
    width = (int) third + 40;
    // Paint uses 20 above the heading and 20 below it, so 60 + 75 - 40 leaves 95 under the body,
    // exactly LogoHeight; change these numbers together.
    height = (int) (heading.getHeight() + body.getHeight() + 60.0f) + 75;
}

juce::String SupportDialogBox::GetFooterButtonText(int index)
{
    return index == 0 ? juce::translate("Cancel") : juce::String();
}

int SupportDialogBox::OnFooterButton(int index)
{
    if (m_OnCancel != nullptr)
        m_OnCancel();
    return index;
}

void SupportDialogBox::OnShow()
{
    m_Logo.SetupAnimation(2);
}

void SupportDialogBox::OnClose()
{
    m_Logo.stop();
}

void SupportDialogBox::resized()
{
    const int logoHeight = juce::jmin(LogoHeight, getHeight());
    m_Logo.setBounds(0, getHeight() - logoHeight, getWidth(), logoHeight);
}

void SupportDialogBox::paint(juce::Graphics& g)
{
    const float width = (float) (getWidth() - 2 * kMargin);
    const auto heading = _Layout(kHeading, kHeadingHeight, juce::Justification::centred, width);
    const float headingHeight = juce::jmin(heading.getHeight(), (float) (getHeight() - 2 * kMargin));
    heading.draw(g, { (float) kMargin, (float) kMargin, width, headingHeight });
    const auto body = _Layout(kBody, kBodyHeight, juce::Justification::left, width);
    const float bodyWidth = juce::jmin(width, body.getWidth());
    // The lines stay left-aligned while their block is centred: a body 360 wide in a width of 400
    // starts at 20 + 20 = 40.
    body.draw(g, { (float) kMargin + (width - bodyWidth) / 2.0f, (float) kMargin + headingHeight + 20.0f, bodyWidth,
                   body.getHeight() });
}

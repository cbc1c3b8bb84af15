/*
 * Lays out and paints the hub window's top bar. resized() derives the menu button and the word
 * mark from the bar's current size, and paint() asks the WorkingModeMonitor for the mode each
 * time, so no copy of the mode is kept here and a change shows with the next repaint. A click on
 * the menu button is handed to the owning MainComponent, which runs the menu.
 */
#include "hub/window/HeaderComponent.h"

#include "foundation/WorkingModeMonitor.h"
#include "hub/window/MainComponent.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/ImageResources.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/look/KLookAndFeel.h"

namespace
{
constexpr int kLogoRightMargin = 7;
constexpr int kModeTextGap = 8;
constexpr float kModeFontHeight = 18.0f;

int CurrentMode()
{
    // Without a monitor the mode counts as 0, whose label is empty, so paint() then draws the
    // background alone.
    auto* monitor = WorkingModeMonitor::m_pInstance;
    return monitor != nullptr ? (int) monitor->GetWorkingMode() : 0;
}
} // namespace

const char* const HeaderComponent::KorvaneLogo::Text = "KORVANE";

HeaderComponent::KorvaneLogo::KorvaneLogo()
{
    // Clicks on the word mark fall through to the component beneath it.
    setInterceptsMouseClicks(false, false);
    SetFontHeight(42.0f);
}

void HeaderComponent::KorvaneLogo::SetFontHeight(float height)
{
    // The font is replaced, not rescaled, so a narrowing left by an earlier FitWidth() is dropped
    // and each layout starts from the full width.
    if (auto* layout = KLayoutManager::GetDefault())
        m_Font = layout->m_FontLogo.withHeight(height);
    else
        m_Font = juce::Font(height);
}

void HeaderComponent::KorvaneLogo::FitWidth(int width)
{
    // Scales the glyphs horizontally and keeps their height: a natural width of 200 in a room of
    // 150 multiplies the scale by 0.75. A width of zero or less leaves the font as it is.
    const int natural = GetTextWidth();
    if (width > 0 && natural > width)
        m_Font.setHorizontalScale(m_Font.getHorizontalScale() * (float) width / (float) natural);
}

int HeaderComponent::KorvaneLogo::GetTextWidth() const
{
    return (int) std::ceil(m_Font.getStringWidthFloat(Text));
}

void HeaderComponent::KorvaneLogo::paint(juce::Graphics& g)
{
    g.setColour(findColour(CPID_Header_Fg));
    g.setFont(m_Font);
    g.drawText(Text, getLocalBounds(), juce::Justification::centred, false);
}

HeaderComponent::ModeLabel HeaderComponent::GetModeLabel(int mode)
{
    static const ModeLabel labels[] = { { "", 0 },
                                        { "Production", 0x64C7CC },
                                        { "Test", 0xAAAAAA },
                                        { "Development", 0xFF0004 },
                                        { "App coding", 0xFFFF04 } };
    // The table index is the mode itself, so the order of the entries matters. Modes below 0 or
    // above 4 get entry 0 with its empty name.
    return juce::isPositiveAndBelow(mode, (int) std::size(labels)) ? labels[mode] : labels[0];
}

HeaderComponent::HeaderComponent(MainComponent* owner)
    : ShadowedComponent(true, "Header"), m_pOwner(owner),
      m_MenuButton(KLayoutManager::MT_7, ImageResources::IMG_LogoMark, CPID_Header_DownButtonFg,
                   CPID_Header_DownButtonBkg, CPID_Header_DownButtonBkg, CPID_Header_DownButtonFg, 0)
{
    setOpaque(true);
    addAndMakeVisible(m_MenuButton);
    m_MenuButton.addListener(this);
    addAndMakeVisible(m_Logo);
}

HeaderComponent::~HeaderComponent() = default;

void HeaderComponent::resized()
{
    const int h = getHeight();
    m_MenuButton.setBounds(0, 0, h, h);
    // The order counts: set the height, narrow to the room, then measure the result for the
    // bounds. At 450 by 42 the room is 225 - 21 - 7 - 7 = 190 pixels.
    m_Logo.SetFontHeight((float) h);
    // Narrowed when it would reach under the refresh button in the middle of the bar.
    const int room = getWidth() / 2 - h / 2 - kLogoRightMargin - kLogoRightMargin;
    m_Logo.FitWidth(room);
    const int logoWidth = m_Logo.GetTextWidth();
    m_Logo.setBounds(getWidth() - kLogoRightMargin - logoWidth, 0, logoWidth, h);
}

void HeaderComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(CPID_Header_Bkg));
    const auto label = GetModeLabel(CurrentMode());
    if (juce::String(label.name).isEmpty())
        return;
    // The table holds colours without alpha, so 0x64C7CC becomes the opaque 0xFF64C7CC; without
    // this the text would be fully transparent.
    g.setColour(juce::Colour(0xFF000000 | label.rgb));
    juce::Font font(kModeFontHeight);
    if (auto* layout = KLayoutManager::GetDefault())
        font = layout->m_FontRegular.withHeight(kModeFontHeight);
    g.setFont(font);
    const int x = m_MenuButton.getRight() + kModeTextGap;
    g.drawText(label.name, x, 0, juce::jmax(0, getWidth() - x), getHeight(), juce::Justification::centredLeft, true);
}

void HeaderComponent::buttonClicked(KButtonBase* button)
{
    if (button == &m_MenuButton && m_pOwner != nullptr)
        m_pOwner->ShowMainMenu();
}

/*
 * Turns margin types into pixels, builds the role fonts from the default look-and-feel's typefaces
 * and ends running animations. The constructor fills the fonts once through _UpdateFonts, which
 * changes nothing unless the default look-and-feel is a KLookAndFeel at that moment. GetDefault
 * takes the opposite path, from the default look-and-feel to the manager it links to, and gives
 * null when either is absent.
 */
#include "widgets/look/KLayoutManager.h"

#include "widgets/look/KLookAndFeel.h"

namespace
{
constexpr float kTextFontHeight = 17.5f;
constexpr float kLogoFontHeight = 36.0f;

juce::Font MakeFont(const juce::Typeface::Ptr& typeface)
{
    // An empty typeface slot gives the default font, so _UpdateFonts can set a height on the
    // result either way.
    return typeface != nullptr ? juce::Font(typeface) : juce::Font();
}
} // namespace

int KLayoutManager::GetMargin(MarginType type, int width, int height)
{
    switch (type)
    {
        case MT_2: return 2;
        case MT_7: return 7;
        case MT_10: return 10;
        case MT_20: return 20;
        // Integer division rounds down: a height of 32 gives a margin of 10.
        case MT_ThirdOfHeight: return height / 3;
        case MT_ThirdOfWidth: return width / 3;
        case MT_None:
        default: return 0;
    }
}

KLayoutManager::KLayoutManager()
{
    _UpdateFonts();
}

KLayoutManager::~KLayoutManager() = default;

void KLayoutManager::_CalcLayout() {}

void KLayoutManager::_UpdateFonts()
{
    auto* lookAndFeel = dynamic_cast<KLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel());
    if (lookAndFeel == nullptr)
        return;

    m_FontLogo = MakeFont(lookAndFeel->GetTypeface(KLookAndFeel::TF_Display));
    m_FontLogo.setHeight(kLogoFontHeight);
    // The pixel face keeps the default font height.
    m_FontDisplay = MakeFont(lookAndFeel->GetTypeface(KLookAndFeel::TF_Pixel));
    m_FontRegular = MakeFont(lookAndFeel->GetTypeface(KLookAndFeel::TF_Regular));
    m_FontRegular.setHeight(kTextFontHeight);
    m_FontBold = MakeFont(lookAndFeel->GetTypeface(KLookAndFeel::TF_Bold));
    m_FontBold.setHeight(kTextFontHeight);
    m_FontSemiBold = MakeFont(lookAndFeel->GetTypeface(KLookAndFeel::TF_SemiBold));
    m_FontSemiBold.setHeight(kTextFontHeight);
    m_FontLight = MakeFont(lookAndFeel->GetTypeface(KLookAndFeel::TF_Light));
    m_FontLight.setHeight(kTextFontHeight);
}

void KLayoutManager::CancelAnimating(juce::Component* component)
{
    if (component == nullptr || ! m_Animator.isAnimating(component))
        return;

    const int width = component->getWidth();
    const int height = component->getHeight();
    // Passing true moves the component to the animation's final bounds, size included. The size
    // read beforehand is then put back: a component bound for 200 by 50 but now 120 by 40 stays
    // 120 by 40.
    m_Animator.cancelAnimation(component, true);
    component->setBounds(component->getX(), component->getY(), width, height);
}

KLayoutManager* KLayoutManager::GetDefault()
{
    auto* lookAndFeel = dynamic_cast<KLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel());
    return lookAndFeel != nullptr ? lookAndFeel->GetLayoutManager() : nullptr;
}

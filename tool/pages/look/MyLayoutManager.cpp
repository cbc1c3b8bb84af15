/*
 * Computes the header bar's positions from the layout width. The order matters: the logo's width
 * needs the font at its final height, and the help button is placed leftwards from the logo.
 */
#include "tool/pages/look/MyLayoutManager.h"

#include <cmath>

namespace
{
constexpr int kHeaderHeight = 42;
constexpr int kLogoRightMargin = 7;
constexpr int kHelpButtonGap = 20;
constexpr int kPageButtonWidth = 110;
// The five page buttons and their gaps, centred in the window.
constexpr int kPageButtonsWidth = 542;
constexpr int kSaveButtonGap = 20;
} // namespace

const char* const MyLayoutManager::LogoText = "KORVANE";

MyLayoutManager::~MyLayoutManager() = default;

void MyLayoutManager::_CalcLayout()
{
    const int W = m_LayoutWidth;

    m_HeaderHeight = kHeaderHeight;
    m_MenuButtonSize = kHeaderHeight;

    m_HeaderLogoFont = m_FontLogo;
    m_HeaderLogoFont.setHeight((float) m_HeaderHeight);

    // Rounded up, so a fraction of a pixel does not cut the text.
    m_LogoTextWidth = (int) std::ceil(m_HeaderLogoFont.getStringWidthFloat(LogoText));
    m_LogoX = W - m_LogoTextWidth - kLogoRightMargin;

    // Buttons scale with the header; at its usual height s is 1.
    const double s = (double) m_HeaderHeight / (double) kHeaderHeight;
    m_HelpButtonSize = (int) (19.0 * s);
    m_HelpButtonX = m_LogoX - m_HelpButtonSize - kHelpButtonGap;

    m_PageButtonWidth = kPageButtonWidth;
    // A width of 1000 gives (1000 - 542) / 2 = 229; a width of 500 gives -21.
    m_PageStart = (W - kPageButtonsWidth) / 2;

    m_SaveButtonX = m_MenuButtonSize + kSaveButtonGap;
    m_SaveButtonWidth = (int) (20.0 * s);
    m_SaveButtonHeight = (int) (20.0 * s);
}

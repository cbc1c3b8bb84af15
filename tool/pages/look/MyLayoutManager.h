#pragma once

#include "widgets/look/KLayoutManager.h"

/** The configuration tool's layout sizes: the header bar's heights, button sizes and positions, computed
    from the main component's width by _CalcLayout on every resize. Every value is 0 before the first
    _CalcLayout. Message thread only. */
class MyLayoutManager : public KLayoutManager
{
public:
    MyLayoutManager() = default;
    ~MyLayoutManager() override;

    void _CalcLayout() override;

    /** The text whose width in the logo font places the logo. */
    static const char* const LogoText;

    int m_HeaderHeight = 0;
    int m_MenuButtonSize = 0;
    int m_LogoX = 0;
    int m_LogoTextWidth = 0;
    int m_PageStart = 0;
    int m_PageButtonWidth = 0;
    int m_HelpButtonX = 0;
    int m_HelpButtonSize = 0;
    int m_SaveButtonX = 0;
    int m_SaveButtonWidth = 0;
    int m_SaveButtonHeight = 0;
    /** The title font at the header's height. */
    juce::Font m_HeaderLogoFont;

private:
    JUCE_DECLARE_NON_COPYABLE(MyLayoutManager)
};

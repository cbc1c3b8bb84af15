#pragma once

#include "widgets/look/KLayoutManager.h"

/** The hub's sizes: the header height (also the tab buttons' height), the title bar's limit from the width
    the main component hands over, and the support form's bar height. Message thread only. */
class MyLayoutManager : public KLayoutManager
{
public:
    static constexpr int HubWidth = 450;
    static constexpr int HubHeight = 600;

    MyLayoutManager();
    ~MyLayoutManager() override;

    void _CalcLayout() override;

    int m_HeaderHeight = 42;
    /** The support form's page bar. */
    int m_ButtonBarHeight = 42;
    int m_TitleBarLimit = 286;

private:
    JUCE_DECLARE_NON_COPYABLE(MyLayoutManager)
};

#include "hub/support/SupportWindow.h"

SupportWindow::SupportWindow()
    : juce::DocumentWindow("KORVANE SUPPORT", juce::Colours::black, juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar(true);
    setSize(DefaultWidth, DefaultHeight);
}

SupportWindow::~SupportWindow() = default;

void SupportWindow::ResetPages()
{
    ++m_ResetCount;
}

void SupportWindow::closeButtonPressed()
{
    setVisible(false);
}

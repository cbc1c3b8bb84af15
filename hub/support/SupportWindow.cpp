/*
 * Keeps one support form alive between requests: Show() resets it and returns it to the first page
 * before the window appears, and hiding ends in visibilityChanged(), which reports through
 * onHidden.
 */
#include "hub/support/SupportWindow.h"

const char* const SupportWindow::Title = "KORVANE SUPPORT";

SupportWindow::SupportWindow(DovrelSettings& settings)
    : juce::DocumentWindow(
        Title, juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
        juce::DocumentWindow::closeButton, true),
      m_Component(settings)
{
    setUsingNativeTitleBar(true);
    setContentNonOwned(&m_Component, false);
    setResizable(true, false);
    setOpaque(true);
    setAlwaysOnTop(true);
    setBounds(getX(), getY(), DefaultWidth, DefaultHeight);
}

SupportWindow::~SupportWindow()
{
    // The form is a member and is destroyed before the base class, so the window must let go of it
    // here.
    clearContentComponent();
}

void SupportWindow::Show(const juce::StringPairArray& pairs)
{
    m_Component.Reset(pairs);
    m_Component.ShowPage(SupportComponent::Page_Customer);
    centreWithSize(getWidth(), getHeight());
    setVisible(true);
    toFront(true);
}

void SupportWindow::closeButtonPressed()
{
    setVisible(false);
}

void SupportWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    if (! isVisible() && onHidden)
        onHidden();
}

/*
 * Puts the content into a fixed, centred window that follows the content's size. Closing it only
 * asks the application to quit; the window does not delete itself.
 */
#include "setup/app/MainWindow.h"

MainWindow::MainWindow(const juce::String& title, juce::Component* content)
    : juce::DocumentWindow(
        title, juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
        juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar(true);
    setContentOwned(content, true);
    setResizable(false, false);
    centreWithSize(getWidth(), getHeight());
    // Before the window exists: set later, the toolkit replaces the shown window with a new one.
    setAlwaysOnTop(true);
    setVisible(true);
}

void MainWindow::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

void MainWindow::resized()
{
    juce::DocumentWindow::resized();
    if (getWidth() == m_LastWidth && getHeight() == m_LastHeight)
        return;
    // Stored before centring, so a resized call that comes back from centreWithSize finds the same
    // size and returns.
    m_LastWidth = getWidth();
    m_LastHeight = getHeight();
    centreWithSize(m_LastWidth, m_LastHeight);
}

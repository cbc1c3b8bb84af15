#include "tool/diagnostics/DiagnosticWindow.h"

#include "foundation/TarvikSettings.h"

const char* const DiagnosticWindow::Title = "TARVIK DIAGNOSTIC";

namespace
{
juce::PropertiesFile* UserSettings()
{
    return TarvikSettings::m_pInstance != nullptr ? TarvikSettings::m_pInstance->getUserSettings() : nullptr;
}
} // namespace

DiagnosticWindow::DiagnosticWindow(const DiagnosticComponent::PanelFactory& factory)
    : juce::DocumentWindow(
        Title, juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
        juce::DocumentWindow::closeButton, false),
      m_Component(factory)
{
    setContentNonOwned(&m_Component, false);
    setOpaque(true);
    setUsingNativeTitleBar(true);
    // Resizable before it has a native window: making a window with a native title bar resizable rebuilds that
    // window and brings it to the front, which would show the hidden window on the screen at every start.
    setResizable(true, false);
    addToDesktop();
    setSize(DefaultWidth, DefaultHeight);
    centreWithSize(DefaultWidth, DefaultHeight);

    if (auto* settings = UserSettings())
    {
        const auto position = settings->getValue(TarvikSettings::Keys::DiagnosticsWindowPosition);
        if (position.isNotEmpty())
            restoreWindowStateFromString(position);
        m_Component.RestoreGridSettingsText(settings->getValue(TarvikSettings::Keys::DiagnosticsGridSettings));
    }

    setWantsKeyboardFocus(true);
}

DiagnosticWindow::~DiagnosticWindow()
{
    if (auto* settings = UserSettings())
    {
        // A hidden window does not follow its own position: one never shown would overwrite the stored one.
        if (m_HasBeenShown)
            settings->setValue(TarvikSettings::Keys::DiagnosticsWindowPosition, getWindowStateAsString());
        settings->setValue(TarvikSettings::Keys::DiagnosticsGridSettings, m_Component.GetGridSettingsText());
        TarvikSettings::m_pInstance->Save();
    }

    // The panels stop (also when the window is hidden) before anything of the window goes.
    m_Component.StopMonitoring();
    clearContentComponent();
}

void DiagnosticWindow::Show(int)
{
    if (! isVisible())
    {
        m_Component.StartMonitoring();
        setVisible(true);
        m_HasBeenShown = true;
        m_Component.setCurrentTabIndex(0);
    }
    // Asked for from the main window's menu: in front of it and taking the keys, also when it was open
    // already behind it.
    toFront(true);
}

void DiagnosticWindow::closeButtonPressed()
{
    m_Component.StopMonitoring();
    setVisible(false);
}

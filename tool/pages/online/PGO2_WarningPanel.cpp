#include "tool/pages/online/PGO2_WarningPanel.h"

const char* const PGO2_WarningPanel::Title = "SYSTEM MESSAGES";

PGO2_WarningPanel::PGO2_WarningPanel() : Widget(juce::translate(Title), HelpId)
{
    setName("PGO2_WarningPanel");
}

PGO2_WarningPanel::~PGO2_WarningPanel() = default;

void PGO2_WarningPanel::OnResized(juce::Rectangle<int>) {}

void PGO2_WarningPanel::SetSystem(SystemFile::Ptr document, juce::int64 signature)
{
    m_SystemFile = std::move(document);
    m_Signature = signature;
}

#pragma once

#include "document/SystemFile.h"
#include "widgets/lists/Widget.h"

/** The right column of the online-systems page, "SYSTEM MESSAGES": the page hands it the open document and
    the active physical network after each rebuild. Its findings come with the warning analysis. Message
    thread only. */
class PGO2_WarningPanel : public Widget
{
public:
    PGO2_WarningPanel();
    ~PGO2_WarningPanel() override;

    void OnResized(juce::Rectangle<int> area) override;

    /** The document and the active signature (0 without a network model) of the last rebuild. */
    void SetSystem(SystemFile::Ptr document, juce::int64 signature);
    const SystemFile::Ptr& GetSystemFile() const noexcept { return m_SystemFile; }
    juce::int64 GetSignature() const noexcept { return m_Signature; }

    static const char* const Title;
    static constexpr int HelpId = 7051;

private:
    SystemFile::Ptr m_SystemFile;
    juce::int64 m_Signature = 0;

    JUCE_DECLARE_NON_COPYABLE(PGO2_WarningPanel)
};

#pragma once

#include "tool/pages/system/PageSelectDevices_Base.h"

/** The speaker-station widget: six general option rows, the "Model dependent features" header, and the
    wireless-app and connect rows, which show while the document uses speaker stations. Switching both of
    those on tells the user that one station cannot run both. Message thread. */
class PageSelectDevices_SPST : public PageSelectDevices_Base
{
public:
    explicit PageSelectDevices_SPST(PageSelectDevices& page);
    ~PageSelectDevices_SPST() override;

    void UpdateDedicatedContentArea() override;
    void buttonClicked(KButtonBase* button) override;

    /** The header row: one text across the row's width in the option text colour. */
    class HeaderLine : public juce::Component
    {
    public:
        explicit HeaderLine(const juce::String& text);
        void paint(juce::Graphics& g) override;

        const juce::String& GetText() const noexcept { return m_Text; }

    private:
        juce::String m_Text;
    };

    CF_OnOffButton* GetWirelessRow() const noexcept { return m_WirelessRow; }
    CF_OnOffButton* GetConnectRow() const noexcept { return m_ConnectRow; }

    static constexpr int HeaderRowIndex = 6;
    static const char* const HeaderText;
    static const char* const InformationTitle;
    static const char* const InformationText;

protected:
    int _GetRowIndent(int rowIndex) const override;

private:
    CF_OnOffButton* m_WirelessRow = nullptr;
    CF_OnOffButton* m_ConnectRow = nullptr;

    JUCE_DECLARE_NON_COPYABLE(PageSelectDevices_SPST)
};

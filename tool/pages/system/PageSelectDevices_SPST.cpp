#include "tool/pages/system/PageSelectDevices_SPST.h"

#include "tool/pages/system/PageSelectDevices.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/popups/PopupInfo.h"

namespace
{
struct OptionRow
{
    int option;
    int helpId;
};

// The general rows, in order; the header row and the model-dependent rows follow.
constexpr OptionRow kGeneralRows[] = {
    { SystemFile::UseInterface1, 2001 },    { SystemFile::UseInterface2, 2002 }, { SystemFile::UseAnalogInputs, 2003 },
    { SystemFile::UseAnalogOutputs, 2004 }, { SystemFile::UseGPInputs, 2005 },   { SystemFile::UseGPOutputs, 2006 },
};
constexpr OptionRow kWirelessRow { SystemFile::UseWirelessApp, 2010 };
constexpr OptionRow kConnectRow { SystemFile::UseMorvekConnect, 2009 };
constexpr int kOptionIndent = 60;
} // namespace

const char* const PageSelectDevices_SPST::HeaderText = "Model dependent features";
const char* const PageSelectDevices_SPST::InformationTitle = "Information";
const char* const PageSelectDevices_SPST::InformationText =
    "Please be aware that KN5PW Speakerstations are not capable of running Wireless Apps and Morvek Connect at the "
    "same time.<br/>You will need 2 KN5PW Speakerstations to run Wireless and Morvek Connect at the same time.";

PageSelectDevices_SPST::HeaderLine::HeaderLine(const juce::String& text) : m_Text(text)
{
    setInterceptsMouseClicks(false, false);
}

void PageSelectDevices_SPST::HeaderLine::paint(juce::Graphics& g)
{
    if (auto* layout = KLayoutManager::GetDefault())
        g.setFont(layout->m_FontRegular);
    g.setColour(findColour(CPID_WidgetOptionContent_Fg));
    g.drawText(m_Text, getLocalBounds(), juce::Justification::centredLeft, true);
}

//==============================================================================
PageSelectDevices_SPST::PageSelectDevices_SPST(PageSelectDevices& page)
    : PageSelectDevices_Base(page, DeviceType_SpeakerStation, juce::translate("SPEAKERSTATIONS"), 2000, 2008,
                             { 12292, 12293, 12294 })
{
    const auto label = [](int option) { return juce::translate(SystemFile::m_SpeakerStationOptionLabels[option]); };
    for (const auto& row : kGeneralRows)
        _AddOptionRow(label(row.option), row.option, row.helpId);
    _AddRow(new HeaderLine(HeaderText)); // the one text of the page that is never translated
    m_WirelessRow = _AddOptionRow(label(kWirelessRow.option), kWirelessRow.option, kWirelessRow.helpId);
    m_ConnectRow = _AddOptionRow(label(kConnectRow.option), kConnectRow.option, kConnectRow.helpId);
}

PageSelectDevices_SPST::~PageSelectDevices_SPST() = default;

int PageSelectDevices_SPST::_GetRowIndent(int rowIndex) const
{
    if (rowIndex > HeaderRowIndex && m_Rows[rowIndex]->getProperties().contains(OptionProperty))
        return kOptionIndent;
    return PageSelectDevices_Base::_GetRowIndent(rowIndex);
}

void PageSelectDevices_SPST::UpdateDedicatedContentArea()
{
    const bool usingSpeakerStations = m_SystemFile != nullptr && m_SystemFile->IsUsingDevice(DeviceType_SpeakerStation);
    for (int i = 0; i < m_Rows.size(); ++i)
    {
        auto* row = m_Rows[i];
        row->setVisible(m_SystemFile != nullptr && (i <= HeaderRowIndex || usingSpeakerStations));
        if (auto* option = dynamic_cast<CF_OnOffButton*>(row); option != nullptr && m_SystemFile != nullptr)
        {
            option->setToggleState(m_Page.GetPendingOption((int) option->getProperties()[OptionProperty]));
            option->setEnabled(true);
        }
    }
    resized();
    repaint();
}

void PageSelectDevices_SPST::buttonClicked(KButtonBase* button)
{
    const bool modelDependent = button != nullptr && (button == m_WirelessRow || button == m_ConnectRow);
    // The page hands the document to every widget again, which keeps this one: the rows stay.
    PageSelectDevices_Base::buttonClicked(button);
    if (modelDependent && m_SystemFile != nullptr && m_Page.GetPendingOption(SystemFile::UseWirelessApp)
        && m_Page.GetPendingOption(SystemFile::UseMorvekConnect))
        // Shown without waiting: the click that brought it is still on the stack.
        PopupInfo::showMessageBox(PopupInfoIcon_Warning, juce::translate(InformationTitle),
                                  juce::translate(InformationText), {}, nullptr, false);
}

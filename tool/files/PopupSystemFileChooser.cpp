/*
 * Lists the library's documents together with cached remote copies and turns a pick into a queued
 * open request. Showing the popup, a network change or a successful download leads to _Rescan,
 * which starts the list's background scan. The list reports picks back through
 * OnSortableListModelSelection, which sets the footer buttons. OnFooterButton asks the list for
 * the pick at the moment of the click, so no second copy of it has to be kept in step.
 */
#include "tool/files/PopupSystemFileChooser.h"

#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "foundation/QuestionAsker.h"
#include "foundation/TarvikSettings.h"
#include "network/NetworkModelMessageTypes.h"
#include "network/NetworkModelMessages.h"
#include "tool/pages/MainMenuMessage_OpenFile.h"
#include "platform/Processes.h"
#include "widgets/popups/PopupManager.h"

const char* const PopupSystemFileChooser::Texts::Title = "LOAD SYSTEM CONFIGURATION FILE";
const char* const PopupSystemFileChooser::Texts::Cancel = "CANCEL";
const char* const PopupSystemFileChooser::Texts::Load = "LOAD";
// The system's file browser opens the folder (xdg-open on Linux).
const char* const PopupSystemFileChooser::Texts::Reveal = "REVEAL IN FILE BROWSER";
const char* const PopupSystemFileChooser::Texts::NoFileBrowser =
    "No file browser could be started (xdg-open is missing or failed).\nThe folder is:\n%folder%";

PopupSystemFileChooser::PopupSystemFileChooser(juce::Component* mainComponent)
    : MessageHandler({ NetworkModelMessageTypes::OnNetworkTopologyChange, NetworkModelMessageTypes::OnFileDownloaded }),
      m_Reveal(RevealInFileBrowser), m_List(this, true)
{
    addAndMakeVisible(m_List);
}

PopupSystemFileChooser::~PopupSystemFileChooser() = default;

// A file leads to its parent folder, so /lib/a.rlns opens /lib. A path that does not exist counts
// as a file here, because isDirectory is false for it.
void PopupSystemFileChooser::RevealInFileBrowser(const juce::File& fileOrFolder)
{
    const juce::File folder = fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory();
    if (platform::OpenWithDesktop(folder.getFullPathName().toStdString()))
        return;
    NSLogger::Write(NSLogger::LevelInfo, "Popup", "No file browser", folder.getFullPathName());
    QuestionAsker::Message(
        QuestionAsker::IconWarning, juce::translate(Texts::Reveal),
        juce::translate(Texts::NoFileBrowser).replace("%folder%", QuestionAsker::AsWritten(folder.getFullPathName())));
}

juce::String PopupSystemFileChooser::GetTitle()
{
    return juce::translate(Texts::Title);
}

void PopupSystemFileChooser::GetExpectedSize(int parentWidth, int parentHeight, int& width, int& height)
{
    // The minimum wins on small parents: 1000 x 400 gives 600 x 300, while 1600 x 1000 gives 800 x
    // 600.
    width = juce::jmax(600, (int) (0.5 * parentWidth));
    height = juce::jmax(300, (int) (0.6 * parentHeight));
}

juce::String PopupSystemFileChooser::GetFooterButtonText(int index)
{
    const char* texts[] = { Texts::Cancel, Texts::Load, Texts::Reveal };
    return juce::isPositiveAndBelow(index, 3) ? juce::translate(texts[index]) : juce::String();
}

int PopupSystemFileChooser::OnFooterButton(int index)
{
    // The counted pointer keeps the item alive even if a scan empties the list meanwhile.
    const auto item = m_List.GetSelectedItem();
    switch (index)
    {
        case Button_Cancel: return 0;
        case Button_Load:
            if (item != nullptr)
                MessageQueue::QueueMessage(
                    new MainMenuMessage_OpenFile(item->m_File.getFullPathName(), item->m_Remote, true));
            return 1;
        case Button_Reveal:
            // A remote copy is not revealed in its cache folder; the library folder is shown
            // instead, as it is without a pick.
            if (m_Reveal)
                m_Reveal(item != nullptr && ! item->m_Remote ? item->m_File : TarvikSettings::GetLibraryFolder());
            return -1;
        default: return -1;
    }
}

void PopupSystemFileChooser::_Rescan()
{
    m_List.StartBackgroundTask();
    // The pick belongs to the items the scan is about to replace, so loading waits for a new one.
    SetFooterButtonEnabled(Button_Load, false);
}

void PopupSystemFileChooser::OnShow()
{
    if (isVisible())
        _Rescan();
}

void PopupSystemFileChooser::OnSortableListModelSelection(bool usable, bool doubleClick)
{
    SetFooterButtonEnabled(Button_Load, usable);
    SetFooterButtonEnabled(Button_Reveal, true);
    // Button_Load is index 1, so the view must have at least two footer buttons before it is
    // fetched.
    if (usable && doubleClick && PopupManager::m_pInstance != nullptr
        && PopupManager::m_pInstance->GetView().GetFooterButtonCount() >= 2)
        PopupManager::m_pInstance->GetView().GetFooterButton(Button_Load)->triggerClick();
}

void PopupSystemFileChooser::OnMessage(MessageBaseClass* message)
{
    if (message == nullptr || ! isVisible())
        return;
    // A failed download changes nothing on disk worth listing; a topology change skips this test
    // and always scans.
    if (message->GetTypeId() == NetworkModelMessageTypes::OnFileDownloaded)
    {
        auto* downloaded = dynamic_cast<NetworkModelMessages_OnFileDownloaded*>(message);
        if (downloaded == nullptr || ! downloaded->m_Success)
            return;
    }
    _Rescan();
}

void PopupSystemFileChooser::resized()
{
    m_List.setBounds(getLocalBounds());
}

#include "tool/shell/MultiTarvikManager.h"

#include "document/MainMenuMessage_SaveFileAsDialog.h"
#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "foundation/QuestionAsker.h"
#include "foundation/TarvikSettings.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelMessageTypes.h"
#include "protocol/CNMSystemControllerElectionExtension.h"
#include "tool/shell/MainMenuMessage_ShowSelectDevicesPage.h"
#include "widgets/look/KLookAndFeel.h"
#include "widgets/popups/PopupManager.h"

const char* const MultiTarvikManager::Texts::RemoteTitle = "Remote configuration";
const char* const MultiTarvikManager::Texts::RemoteNewer =
    "The actual remote configuration file is newer than the local one.\nPlease choose if you want to continue with "
    "the local version or the remote version (saved on ";
const char* const MultiTarvikManager::Texts::UseLocal = "Use LOCAL copy";
const char* const MultiTarvikManager::Texts::UseRemote = "Use REMOTE copy";
const char* const MultiTarvikManager::Texts::ReplaceLocalText =
    "The library holds a different configuration named \"%name%\".\nDo you want to replace it with the remote "
    "copy?";
const char* const MultiTarvikManager::Texts::KeepLocalFile = "Keep LOCAL file";
const char* const MultiTarvikManager::Texts::ReplaceWithRemote = "Replace with REMOTE copy";
const char* const MultiTarvikManager::Texts::NewFileQuestion =
    "Do you really want to create a new file and lose modifications?";
const char* const MultiTarvikManager::Texts::SaveTitle = "Save file";
const char* const MultiTarvikManager::Texts::SaveFailed = "Failed to save the file.";
const char* const MultiTarvikManager::Texts::OpenTitle = "Open file";
const char* const MultiTarvikManager::Texts::OpenFailed = "The file \"%file%\" cannot be opened:\n%reason%";

namespace
{
/** The content hash of a loaded or built document. */
juce::uint32 HashOf(const SystemFile& document)
{
    return document.GetNativeModel().comparisonHash;
}

CNM::String ToCNM(const juce::String& text)
{
    return CNM::String(text.toStdString());
}
} // namespace

MultiTarvikManager::MultiTarvikManager(Owner& owner)
    : MessageHandler({ NetworkModelMessageTypes::OnConnect, NetworkModelMessageTypes::OnRemoteTakeOver }),
      m_Owner(owner)
{
}

MultiTarvikManager::~MultiTarvikManager()
{
    m_DelayTimer.stopTimer();
    m_pSystemFile = nullptr;
}

CNM::SystemControllerElectionExtension* MultiTarvikManager::_GetElectionExtension()
{
    return NetworkModel::m_pInstance != nullptr ? NetworkModel::m_pInstance->GetEngine().GetElectionExtension()
                                                : nullptr;
}

//==============================================================================
void MultiTarvikManager::OnMessage(MessageBaseClass* message)
{
    if (message == nullptr)
        return;
    switch (message->GetTypeId())
    {
        case NetworkModelMessageTypes::OnRemoteTakeOver: _OnRemoteTakeOver(); break;
        case NetworkModelMessageTypes::OnConnect:
            // A taken-over instance does not claim control by itself.
            if (m_pSystemFile == nullptr || ! m_pSystemFile->m_ControlledElsewhere)
                QueryControl(false);
            break;
        default: break;
    }
}

void MultiTarvikManager::_OnRemoteTakeOver()
{
    // A new document shares no system with anybody, whatever name it was given.
    if (m_pSystemFile != nullptr && IsNeverSaved(*m_pSystemFile))
        return;
    _CloseAllPopups();
    if (m_pSystemFile != nullptr)
    {
        m_pSystemFile->m_ControlledElsewhere = true;
        m_pSystemFile->TriggerChangeNotification();
    }
    _SetGrey(true);
}

void MultiTarvikManager::_CloseAllPopups()
{
    auto* popups = PopupManager::m_pInstance;
    if (popups == nullptr || popups->GetView().GetStackSize() == 0)
        return;

    NSLogger::Write(NSLogger::LevelInfo, "Popup", "Close all", {});
    // Each page from the top down gets its OnClose and ends its modal wait; the last one hides the view and
    // tells the listeners. The pages stay owned by their creators.
    auto& view = popups->GetView();
    while (view.GetStackSize() > 0)
        view.Pop();
}

void MultiTarvikManager::_SetGrey(bool grey)
{
    if (auto* lookAndFeel = KLookAndFeel::GetDefault())
        lookAndFeel->GetPalette().ResetLookAndFeelColours(lookAndFeel, grey);
}

//==============================================================================
void MultiTarvikManager::QueryControl(bool checkRemoteCopy)
{
    auto* election = _GetElectionExtension();
    if (election == nullptr || m_pSystemFile == nullptr || IsNeverSaved(*m_pSystemFile) || election->GetHoldOff() >= 1)
        return;

    const juce::String systemName = m_pSystemFile->m_SystemName;
    const juce::String computerName = juce::SystemStats::getComputerName();
    const juce::String userName = juce::SystemStats::getLogonName();

    election->SetControl(ToCNM(systemName), ToCNM(computerName), ToCNM(userName), false);
    election->_RebuildDescriptor();

    // Sent outside the extension's lock, which the engine's threads take to build discovery records.
    CNM::SCEE_MsgTakeControl claim;
    claim.m_ControlName = ToCNM(systemName);
    claim.m_ComputerName = ToCNM(computerName);
    claim.m_UserName = ToCNM(userName);
    NetworkModel::m_pInstance->GetEngine().GetPorts().SendMulticast(claim, false);

    m_pSystemFile->m_ControlledElsewhere = false;
    m_pSystemFile->TriggerChangeNotification();
    _SetGrey(false);

    if (! checkRemoteCopy)
        return;

    const juce::File copyFile = m_Owner.FindNewestRemoteCopyForName(systemName);
    if (! copyFile.existsAsFile())
        return;
    juce::ReferenceCountedObjectPtr<SystemFile> copy(new SystemFile());
    if (! copy->LoadFromJSONFile(copyFile, false))
        return;
    if (HashOf(*copy) == HashOf(*m_pSystemFile) || copy->m_ModificationTime <= m_pSystemFile->m_ModificationTime)
        return;

    const juce::String savedOn =
        juce::Time(copy->m_ModificationTime).toString(true, true, false, true) + juce::String(").");
    const auto askedAbout = m_pSystemFile;
    // Closing the box without a choice keeps the local document: a remote copy replaces it only on the
    // user's word.
    const int choice = QuestionAsker::OkCancel(QuestionAsker::IconQuestion, juce::translate(Texts::RemoteTitle),
                                               juce::translate(juce::String(Texts::RemoteNewer) + savedOn),
                                               juce::translate(Texts::UseLocal), juce::translate(Texts::UseRemote), 0);
    // The answer is about the document the question named: one opened while the box was up stays.
    if (choice == 1 && m_pSystemFile == askedAbout)
        _OpenFile(copyFile, true, true, true);
}

//==============================================================================
void MultiTarvikManager::OpenFile(const juce::File& file, bool remoteCopy, bool showSelectDevicesPage)
{
    _OpenFile(file, remoteCopy, showSelectDevicesPage, false);
}

void MultiTarvikManager::_OpenFile(const juce::File& file, bool remoteCopy, bool showSelectDevicesPage,
                                   bool userAgreedToReplace)
{
    NSLogger::Write(NSLogger::LevelInfo, "System", "Open file",
                    file.getFullPathName() + (remoteCopy ? " [remote]" : ""));

    // A local file gives its name to the system; a remote copy keeps the name it was saved with.
    juce::ReferenceCountedObjectPtr<SystemFile> document(new SystemFile());
    const bool loaded = document->LoadFromJSONFile(file, ! remoteCopy);
    if (! loaded)
    {
        _OnLoadFailed(file, document->GetLastLoadError());
        return;
    }
    const auto before = m_pSystemFile;
    if (remoteCopy && ! document->IsFactoryDefault() && ! _MayReplaceLocalDocument(*document, userAgreedToReplace))
        return;
    if (m_pSystemFile != before)
        return; // another document was opened while the question was up: the answer was not about it

    m_pSystemFile = document;

    if (! remoteCopy || m_pSystemFile->IsFactoryDefault())
        TarvikSettings::SetLastFile(file.getFullPathName());
    else
        m_pSystemFile->SaveToJSONFileIfNeeded(true); // the library keeps the copy under the system's (legal) name

    m_Owner.EnsureCurrentPhysicalNetworkIsHostingSystem(m_pSystemFile->m_SystemName);
    m_pSystemFile->TriggerLoadOrNewFileNotification();

    if (showSelectDevicesPage)
        MessageQueue::QueueMessage(new MainMenuMessage_ShowSelectDevicesPage());
    else
        m_Owner.CheckMandatoryFirmwareForSystemWithoutUpdate();

    QueryControl(false);
}

bool MultiTarvikManager::_MayReplaceLocalDocument(SystemFile& remote, bool userAgreedToReplace)
{
    if (userAgreedToReplace)
        return true;

    // The file the save would write, always a child of the library: a name such as "~x" or "../y" never
    // makes it look elsewhere.
    const juce::File local = remote.GetLibraryFileForSave();
    if (local == juce::File() || ! local.existsAsFile())
        return true;

    juce::ReferenceCountedObjectPtr<SystemFile> localDocument(new SystemFile());
    if (localDocument->LoadFromJSONFile(local, false)
        && (! localDocument->m_SystemName.equalsIgnoreCase(remote.m_SystemName)
            || HashOf(*localDocument) == HashOf(remote)))
        return true; // another system's file is never written over; an equal one loses nothing

    const int choice =
        QuestionAsker::OkCancel(QuestionAsker::IconQuestion, juce::translate(Texts::RemoteTitle),
                                juce::translate(Texts::ReplaceLocalText).replace("%name%", remote.m_SystemName),
                                juce::translate(Texts::KeepLocalFile), juce::translate(Texts::ReplaceWithRemote), 0);
    return choice == 1;
}

void MultiTarvikManager::_OnLoadFailed(const juce::File& file, const juce::String& reason)
{
    NSLogger::Write(NSLogger::LevelInfo, "System", "Open file failed", file.getFullPathName() + ": " + reason);
    QuestionAsker::Message(QuestionAsker::IconError, juce::translate(Texts::OpenTitle),
                           juce::translate(Texts::OpenFailed)
                               .replace("%file%", QuestionAsker::AsWritten(file.getFullPathName()))
                               .replace("%reason%", reason));
    // The open document stays as it was: a file that cannot be read costs no work. Only without one (at
    // start-up) a new document takes its place.
    if (m_pSystemFile == nullptr)
        NewFile();
}

void MultiTarvikManager::NewFile()
{
    if (m_pSystemFile != nullptr && (m_pSystemFile->IsModified() || m_pSystemFile->IsNetworkSettingsModified()))
    {
        const auto askedAbout = m_pSystemFile;
        if (! m_Owner.CheckIFRiskOfDataLost(juce::translate(Texts::NewFileQuestion)))
            return;
        // The answer is about the document the question named: one opened while the box was up stays.
        if (m_pSystemFile != askedAbout)
            return;
    }

    m_pSystemFile = new SystemFile();
    m_pSystemFile->BuildNativeDataModel(false);
    m_pSystemFile->TriggerLoadOrNewFileNotification();
    MessageQueue::QueueMessage(new MainMenuMessage_ShowSelectDevicesPage());

    // A new document announces no system: it neither claims control nor can be taken over.
    if (auto* election = _GetElectionExtension())
    {
        bool busy = false;
        {
            CNM::ScopedLock lock(election->m_Lock);
            busy = election->m_Active != 0;
        }
        election->SetControl("", "", "", busy);
        election->_RebuildDescriptor();
    }
}

void MultiTarvikManager::OverwriteLocalFileWithRemoteCopy(juce::uint32 id)
{
    const juce::File folder = TarvikSettings::GetRemoteConfigurationCacheDirectory();
    const juce::File copy = folder.getChildFile(juce::String::toHexString((juce::int64) id) + ".rlns");
    if (folder != juce::File() && copy.existsAsFile())
        _OpenFile(copy, true, false, true);
}

bool MultiTarvikManager::SaveFile()
{
    if (m_pSystemFile == nullptr || m_pSystemFile->m_ControlledElsewhere)
        return false;
    if (! m_pSystemFile->IsModified() && ! m_pSystemFile->IsNetworkSettingsModified())
        return true;
    if (m_pSystemFile->IsFactoryDefault())
    {
        MessageQueue::QueueMessage(new MainMenuMessage_SaveFileAsDialog());
        return false;
    }
    if (m_pSystemFile->SaveToJSONFileIfNeeded(true))
        return true;

    _OnSaveFailed();
    return false;
}

void MultiTarvikManager::SaveFileAs(const juce::File& file)
{
    if (m_pSystemFile == nullptr || m_pSystemFile->m_ControlledElsewhere)
        return;
    if (! m_pSystemFile->SaveToJSONFile(file, true))
        _OnSaveFailed();
}

void MultiTarvikManager::_OnSaveFailed()
{
    // The factory default's refusal has told the user already.
    const auto failure = m_pSystemFile->GetLastSaveFailureText();
    if (failure.isEmpty())
        return;
    NSLogger::Write(NSLogger::LevelError, "System", "Save file failed", m_pSystemFile->GetLastSaveError());
    QuestionAsker::Message(QuestionAsker::IconError, juce::translate(Texts::SaveTitle),
                           juce::translate(Texts::SaveFailed) + "\n" + failure);
}

//==============================================================================
void MultiTarvikManager::SetBusy(bool busy)
{
    m_DelayTimer.m_PendingBusy = busy;
    m_DelayTimer.startTimer(BusyDelayMs);
}

void MultiTarvikManager::DelayTimer::timerCallback()
{
    stopTimer();
    if (auto* election = _GetElectionExtension())
    {
        {
            CNM::ScopedLock lock(election->m_Lock);
            election->m_Active = m_PendingBusy ? 1 : 0;
        }
        election->_RebuildDescriptor();
    }
}

/*
 * Drives a support request as a chain of timer steps around one collecting thread. Start offers a
 * file name; the dialog's answer stores m_Target and starts a short delay, after which
 * _OnDelayedStart creates the Task. The task fills its folder, sets m_Completed and posts a
 * message, which leads over a second delay to _OnDelayedThreadCompleted and _WriteZip. m_Phase
 * tells the two delays apart, and m_Generation voids the messages of cancelled or replaced tasks.
 * Failed writes don't stop the collection; they are noted in m_FailedWrites and judged before the
 * packing.
 */
#include "tool/support/SupportInfoBuilder.h"

#include "foundation/KFileNames.h"
#include "foundation/KFileWrite.h"
#include "foundation/NSLogger.h"
#include "foundation/TarvikSettings.h"
#include "network/NetworkModel.h"
#include "platform/PrivateFolder.h"
#include "platform/Processes.h"
#include "tool/support/SupportDocumentMask.h"
#include "tool/support/SupportInfoBuilder_DeviceState.h"
#include "foundation/QuestionAsker.h"
#include "widgets/popups/PopupInfo.h"
#include "widgets/popups/PopupManager.h"

#include <map>

const char* const SupportInfoBuilder::Texts::WrittenTitle = "Support Request";
const char* const SupportInfoBuilder::Texts::WrittenText = "The support request was written to:\n%file%";
const char* const SupportInfoBuilder::Texts::NotOpenedText =
    "The support request was written to:\n%file%\n\nNo file browser could be started to show it.";
const char* const SupportInfoBuilder::Texts::FailedText = "Failed to zip data";

namespace
{
constexpr int kDelayMs = 100;
constexpr int kZipBufferBytes = 16384;
constexpr int kCompressionLevel = 4;
const char* const kSupportAddress = "support@korvane.example";
const char* const kFolderPrefix = "_TarvikSupport-";

void ShowError(const juce::String& text)
{
    PopupInfo::showMessageBox(PopupInfoIcon_Error, juce::translate("Error"), juce::translate(text), {}, nullptr, false);
}

/** The text with its lines ended by CR LF, as the bundle's text files are read on any system. */
bool WriteWholeText(const juce::File& file, const juce::String& text)
{
    // Existing CR LF pairs are reduced to LF first; otherwise the second replacement would turn
    // them into CR CR LF.
    const auto lines = text.replace("\r\n", "\n").replace("\n", "\r\n");
    return CheckedFileWriter::WriteWhole(file, lines.toRawUTF8(), lines.getNumBytesAsUTF8());
}
} // namespace

SupportInfoBuilder::SupportInfoBuilder(DocumentLookup document)
    : m_OnBundleWritten([](const juce::File& file) {
          // The user learns where the bundle is even when no file browser shows it.
          const bool shown = platform::OpenWithDesktop(file.getParentDirectory().getFullPathName().toStdString());
          PopupInfo::showMessageBox(PopupInfoIcon_Information, juce::translate(Texts::WrittenTitle),
                                    juce::translate(shown ? Texts::WrittenText : Texts::NotOpenedText)
                                        .replace("%file%", QuestionAsker::AsWritten(file.getFullPathName())),
                                    {}, nullptr, false);
      }),
      m_Document(std::move(document)), m_ProgressPage([this] { Cancel(); })
{
    m_SaveDialog.m_title = juce::translate("Support Request");
    m_SaveDialog.m_description =
        juce::translate("<p>Send the saved zip file together with a description of your problem to: ")
        + "<a href=\"mailto:" + kSupportAddress + "\">" + kSupportAddress + "</a>"
        + juce::translate(".<br/></br>Select where to store the zip file.</p>");
    m_SaveDialog.m_actionText = juce::translate("Proceed");
    m_SaveDialog.m_filePattern = "*.zip";
    m_SaveDialog.m_openMode = false;
    m_SaveDialog.m_listener = this;
    m_SaveDialog.m_helpOverlayId = 9;
}

// The thread has to end before the members are destroyed. A completion message still queued then
// finds its weak reference to the builder empty and does nothing.
SupportInfoBuilder::~SupportInfoBuilder()
{
    stopTimer();
    _DiscardTask();
}

juce::String SupportInfoBuilder::GetProposedFileName(const juce::String& systemName, juce::Time now)
{
    // The system name may hold anything a user typed: it becomes a file name only through the legal-name mapping,
    // and no longer than a file name may be.
    juce::StringArray used;
    // The suffix takes 1 + 14 + 4 = 19 bytes, so 181 of the 200 allowed remain for the system
    // name. As `used` starts empty, no number is appended here.
    return MakeEntryName(systemName, "_" + now.formatted("%Y%m%d%H%M%S") + ".zip", used);
}

void SupportInfoBuilder::Start()
{
    auto document = m_Document != nullptr ? m_Document() : nullptr;
    if (document == nullptr)
    {
        ShowError("No System data");
        return;
    }
    juce::File folder;
    // The setting may be empty or relative: createFileWithoutCheckingPath takes such a value
    // without JUCE's assertion, and the isAbsolutePath test below then puts the documents folder
    // in its place.
    if (auto* settings = TarvikSettings::m_pInstance; settings != nullptr && settings->getUserSettings() != nullptr)
        folder = juce::File::createFileWithoutCheckingPath(
            settings->getUserSettings()->getValue(TarvikSettings::Keys::SupportFile));
    if (! juce::File::isAbsolutePath(folder.getFullPathName()))
        folder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    m_SaveDialog.m_initialLocation =
        folder.getChildFile(GetProposedFileName(document->m_SystemName, juce::Time::getCurrentTime()));
    PopupManager::ShowPopup(&m_SaveDialog);
}

void SupportInfoBuilder::onOpenFileDialogBoxAction(const juce::File& file)
{
    m_Target = file;
    m_Phase = 0;
    startTimer(kDelayMs);
}

void SupportInfoBuilder::timerCallback()
{
    // JUCE timers repeat; without this the step would run again every 100 ms.
    stopTimer();
    if (m_Phase == 1)
        _OnDelayedThreadCompleted();
    else
        _OnDelayedStart();
}

void SupportInfoBuilder::_OnDelayedStart()
{
    // Asked for again, as the document may have been closed or exchanged since Start proposed the
    // file name.
    auto document = m_Document != nullptr ? m_Document() : nullptr;
    if (document == nullptr)
    {
        ShowError("No System data");
        return;
    }
    // A request still collecting gives way to the new one, with its files.
    if (m_pTask != nullptr)
    {
        // GetFolder returns a reference into the task, so the path is copied before _DiscardTask
        // deletes its owner. The folder goes only after the thread has ended, or the thread could
        // still write into it.
        const auto previous = m_pTask->GetFolder();
        _DiscardTask();
        previous.deleteRecursively();
    }
    // A folder of our own, so nobody else can have prepared or be watching what the bundle collects.
    std::string created;
    if (! platform::CreatePrivateFolder(
            juce::File::getSpecialLocation(juce::File::tempDirectory).getFullPathName().toStdString(), kFolderPrefix,
            created))
    {
        ShowError("Failed to zip data");
        return;
    }
    juce::ReferenceCountedArray<NetworkModelDevice> devices;
    // The copied list holds counted references, so the devices stay alive for the task even when
    // the model drops them meanwhile. Without a model the list is empty and the bundle gets no
    // device files.
    if (auto* model = NetworkModel::m_pInstance)
        devices = model->GetDevices().GetDevices();
    m_pTask = std::make_unique<Task>(*this, document, juce::File(juce::String(created)), devices, ++m_Generation);
    PopupManager::ShowPopup(&m_ProgressPage);
    m_pTask->startThread();
}

// Reached on the message thread through the message that Task::run posts. Example: task 3 is
// cancelled, Cancel raises m_Generation to 4, and a message already queued with 3 is dropped here.
void SupportInfoBuilder::_OnTaskFinished(int generation)
{
    // A task that was cancelled, or replaced, has nothing left to complete.
    if (generation != m_Generation || m_pTask == nullptr)
        return;
    m_Phase = 1;
    startTimer(kDelayMs);
}

void SupportInfoBuilder::_OnDelayedThreadCompleted()
{
    if (m_pTask == nullptr || ! m_pTask->HasCompleted())
        return;
    // Popped only while it is on top: a popup opened over it since must not be closed in its
    // place.
    if (auto* popups = PopupManager::m_pInstance;
        popups != nullptr && popups->GetView().GetTopPage() == &m_ProgressPage)
        popups->GetView().Pop();

    const auto folder = m_pTask->GetFolder();
    if (m_pTask->HasFailedWrites() || ! _WriteZip(folder))
    {
        // The collected files stay where they are for a later look; the log says where, and where the bundle
        // should have gone.
        NSLogger::Write(NSLogger::LevelInfo, "Popup", "Support request failed",
                        m_Target.getFullPathName() + " (collected files kept in " + folder.getFullPathName() + ")");
        ShowError(Texts::FailedText);
        return;
    }
    NSLogger::Write(NSLogger::LevelInfo, "Popup", "Support request written", m_Target.getFullPathName());
    folder.deleteRecursively();
    m_pTask.reset();
    if (m_OnBundleWritten != nullptr)
        m_OnBundleWritten(m_Target);
}

// Packs each file below the folder under its relative path. The ZIP builder merely notes the files
// and reads their contents in writeToStream, so the folder must exist until then. Each early
// return lets the TemporaryFile delete its file.
bool SupportInfoBuilder::_WriteZip(const juce::File& folder)
{
    juce::ZipFile::Builder zip;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFiles))
        zip.addFile(entry.getFile(), kCompressionLevel,
                    entry.getFile().getRelativePathFrom(folder).replaceCharacter('\\', '/'));

    // A fresh temporary file beside the target: an existing file is replaced whole, never appended to, and a
    // failed write leaves it as it was.
    juce::TemporaryFile temporary(m_Target, juce::TemporaryFile::useHiddenFile);
    // Declared outside the scope that closes the stream: the file has to be closed before its size
    // is read and it replaces the target, as Windows doesn't replace a file that is open for
    // writing.
    juce::int64 written = 0;
    {
        juce::FileOutputStream out(temporary.getFile(), kZipBufferBytes);
        if (! out.openedOk() || ! zip.writeToStream(out, nullptr))
            return false;
        // Up to 16384 bytes may still sit in the stream's buffer; only after the flush does the
        // status cover them.
        out.flush();
        if (out.getStatus().failed())
            return false;
        // Kept for the comparison below: with 50000 bytes written and a file of 49152, the ZIP is
        // refused.
        written = out.getPosition();
    }
    // A disk that fills up cuts the file short without every write reporting it: all of it must be there.
    if (written <= 0 || temporary.getFile().getSize() != written)
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}

// Also called by the progress page. The generation rises even without a task. The folder is
// deleted only once the thread has stopped, as a running one could create files in it again; the
// message thread blocks meanwhile.
void SupportInfoBuilder::Cancel()
{
    stopTimer();
    ++m_Generation;
    if (m_pTask == nullptr)
        return;
    const auto folder = m_pTask->GetFolder();
    _DiscardTask();
    folder.deleteRecursively();
}

void SupportInfoBuilder::_DiscardTask()
{
    if (m_pTask == nullptr)
        return;
    m_pTask->signalThreadShouldExit();
    // Also wakes the thread from its wait in _RunDeviceJobs. A sleep inside a device job runs out
    // first, at most a second, before the exit flag is seen.
    m_pTask->stopThread(Task::StopWaitMs);
    m_pTask.reset();
}

//==============================================================================
juce::String SupportInfoBuilder::BuildComputerDescription()
{
    using S = juce::SystemStats;
    juce::String text;
    text << "## System description\n"
         << "Operating system: " << S::getOperatingSystemName() << " "
         << (S::isOperatingSystem64Bit() ? "(64)" : "(32)") << " " << S::getUserLanguage() << "\n"
         << "CPU vendor: " << S::getCpuVendor() << "\n"
         << "CPU model: " << S::getCpuModel() << "\n"
         << "CPU speed: " << S::getCpuSpeedInMegahertz() << "MHz\n"
         << "CPU cores: " << S::getNumCpus() << "\n"
         << "RAM: " << S::getMemorySizeInMegabytes() << "Mb\n";

    text << "\n## Installed network interfaces\n";
    CNM::NetworkInterfaceList interfaces;
    interfaces.Reset(true);
    for (int i = 0; i < interfaces.GetInterfaceCount(); ++i)
    {
        auto* itf = interfaces.GetInterface(i);
        text << juce::String(itf->m_Name.c_str()) << ": DHCP " << (itf->m_DHCP != 0 ? "ON" : "OFF")
             << ", IP: " << itf->m_Address.toString().c_str() << ", NetMsk: " << itf->m_Mask.toString().c_str() << "\n";
    }

    // Without a NetworkModel both lists stay empty, and the two sections consist of their headings
    // alone.
    std::vector<PhysicalNetworks::PhysicalNetworkInfo> networks;
    juce::int64 active = 0;
    juce::StringArray used;
    if (auto* model = NetworkModel::m_pInstance)
    {
        networks = model->GetPhysicalNetworks().GetPhysicalNetworks();
        active = model->GetPhysicalNetworks().GetActivePhysicalNetworkSignature();
        auto& ports = model->GetEngine().GetPorts();
        for (int i = 0; i < ports.GetPortCount(); ++i)
            if (auto port = ports.GetPort(i); port != nullptr && port->GetInterface() != nullptr)
                used.add(juce::String(port->GetInterface()->GetAdapterFullName().c_str()));
    }
    text << BuildPhysicalNetworkSections(networks, active, used);
    return text;
}

juce::String
SupportInfoBuilder::BuildPhysicalNetworkSections(const std::vector<PhysicalNetworks::PhysicalNetworkInfo>& networks,
                                                 juce::int64 activeSignature,
                                                 const juce::StringArray& usedAdapterFullNames)
{
    // Example: network 1 with the names eth0 and eth1 and the active signature gives "*#1: eth0;
    // eth1". The used adapter eth1 then gets that network's signature, while wlan0, listed by no
    // network, keeps the sixteen f digits. The first network that lists an adapter wins.
    juce::String text;
    text << "\n## Detected Physical Networks\n";
    for (const auto& network : networks)
        text << (network.signature == activeSignature ? "*" : " ") << "#" << network.number << ": "
             << network.names.joinIntoString("; ") << "\n";

    text << "\n## Currently used interfaces\n";
    for (const auto& adapter : usedAdapterFullNames)
    {
        juce::String signature = "ffffffffffffffff";
        for (const auto& network : networks)
            if (network.names.contains(adapter))
            {
                signature = PhysicalNetworks::ToHex(network.signature);
                break;
            }
        text << adapter << ": Physical network sig " << signature << "\n";
    }
    return text;
}

// Names are compared and recorded with their suffix, as they will stand on disk. Ignoring letter
// case keeps "Show" and "show" from meeting on file systems that treat them as one.
juce::String SupportInfoBuilder::MakeEntryName(const juce::String& text, const juce::String& suffix,
                                               juce::StringArray& used)
{
    const auto fits = [&](const juce::String& name) {
        return (int) name.getNumBytesAsUTF8() + (int) suffix.getNumBytesAsUTF8() <= MaxEntryNameBytes;
    };
    juce::String stem = SystemFile::GetLibraryFileNameForSystemName(text);
    // Cut by whole characters, keeping room for a number that tells equal stems apart.
    const auto cut = [&](juce::String name, const juce::String& tail) {
        while (name.isNotEmpty() && ! fits(name + tail))
            name = name.dropLastCharacters(1);
        return name.trimEnd() + tail;
    };
    juce::String name = cut(stem, {});
    // Each try starts from the uncut stem, so numbers don't pile up. With the suffix ".txt", the
    // tail " (2)" leaves 200 - 4 - 4 = 192 bytes for the stem; a second "device_Amp" becomes
    // "device_Amp (2).txt".
    for (int n = 2; used.contains(name + suffix, true); ++n)
        name = cut(stem, " (" + juce::String(n) + ")");
    used.add(name + suffix);
    return name + suffix;
}

//==============================================================================
SupportInfoBuilder::Task::Task(SupportInfoBuilder& owner, SystemFile::Ptr document, const juce::File& folder,
                               juce::ReferenceCountedArray<NetworkModelDevice> devices, int generation)
    : juce::Thread("Data collection"), m_pOwner(&owner), m_pDocument(std::move(document)), m_Folder(folder),
      m_Devices(std::move(devices)), m_Pauses(owner.m_DevicePauses), m_Generation(generation)
{
}

SupportInfoBuilder::Task::~Task()
{
    stopThread(StopWaitMs);
    m_Jobs.clear();
}

// The names of the top-level files are reserved before _WriteDeviceFiles names the system folders,
// so a folder that would be called "computer.txt" gets a number instead. A failed write only sets
// a flag, and the other files are still collected.
void SupportInfoBuilder::Task::run()
{
    if (! m_Folder.createDirectory())
        m_FailedWrites = true;
    _WriteDocument();
    _CopyLog();
    m_UsedTopNames.add("computer.txt");
    if (! WriteWholeText(m_Folder.getChildFile("computer.txt"), BuildComputerDescription()))
        m_FailedWrites = true;

    _RunDeviceJobs();
    if (threadShouldExit())
        return;
    _WriteDeviceFiles();

    // Set before the message is posted, since _OnDelayedThreadCompleted gives up on a task that
    // isn't marked as completed.
    m_Completed = true;
    // The weak reference is resolved on the message thread, so the builder can't vanish between
    // the test and the call.
    juce::MessageManager::callAsync([owner = m_pOwner, generation = m_Generation] {
        if (auto* builder = owner.get())
            builder->_OnTaskFinished(generation);
    });
}

void SupportInfoBuilder::Task::_WriteDocument()
{
    juce::MemoryBlock json;
    // The secrets are masked in memory, before anything reaches the disk. A text that can't be
    // masked leaves the document out of the bundle without counting as a failed write.
    m_pDocument->SaveToJSONString(json, false);
    // Without the password hashes and PINs: the bundle goes to people outside the user's system.
    if (! SupportDocumentMask::Apply(json))
        return;
    if (! CheckedFileWriter::WriteWhole(
            m_Folder.getChildFile(MakeEntryName(m_pDocument->m_SystemName, ".rlns", m_UsedTopNames)), json.getData(),
            json.getSize()))
        m_FailedWrites = true;
}

void SupportInfoBuilder::Task::_CopyLog()
{
    // With another kind of logger, or a log file that doesn't exist, the bundle has no log; that
    // isn't a failure.
    if (auto* logger = dynamic_cast<juce::FileLogger*>(juce::Logger::getCurrentLogger()))
    {
        const auto log = logger->getLogFile();
        m_UsedTopNames.add(log.getFileName());
        if (log.existsAsFile() && ! log.copyFileTo(m_Folder.getChildFile(log.getFileName())))
            m_FailedWrites = true;
    }
}

// Advances the device jobs in turn, one DoJob call each per round, so their long pauses overlap:
// ten devices pausing 30 s each don't need 300 s for it. Captures that block inside a step still
// hold up the other devices.
void SupportInfoBuilder::Task::_RunDeviceJobs()
{
    for (auto* device : m_Devices)
        m_Jobs.push_back(std::make_unique<DeviceState>(device, *this, m_Pauses));
    bool running = ! m_Jobs.empty();
    while (running)
    {
        running = false;
        for (auto& job : m_Jobs)
        {
            if (! job->IsRunning())
                continue;
            running = true;
            job->DoJob();
            if (threadShouldExit())
                return;
        }
        juce::Thread::yield();
        if (wait(100) && threadShouldExit())
            return;
    }
}

void SupportInfoBuilder::Task::_WriteDeviceFiles()
{
    const auto activeSystem = m_pDocument->m_SystemName;
    // Device and system names come from the network: they name files only through the legal-name mapping,
    // cut to a length every file system takes, and kept apart when two come out equal.
    std::map<juce::String, juce::String> folderOfSystem;
    // Keyed by the mapped folder name, because equal device names need telling apart only within
    // one folder.
    std::map<juce::String, juce::StringArray> usedInFolder;
    for (auto& job : m_Jobs)
    {
        auto* device = job->GetDevice();
        juce::String system = device->GetSystemName();
        if (system == activeSystem)
            system << " [Active]";
        // Looked up by the system's full label: devices of one system share a folder, while two
        // systems whose names map to the same file name get separate ones.
        auto found = folderOfSystem.find(system);
        if (found == folderOfSystem.end())
            found = folderOfSystem.emplace(system, MakeEntryName(system, {}, m_UsedTopNames)).first;
        // Both names come from the devices: only a file of the bundle's own folder is written.
        const auto folder = KFileNames::ChildOf(m_Folder, found->second);
        const auto file = KFileNames::ChildOf(
            folder, MakeEntryName("device_" + device->GetInstanceName(), ".txt", usedInFolder[found->second]));
        if (file == juce::File())
            continue;
        if (! folder.createDirectory() || ! WriteWholeText(file, job->GetText()))
            m_FailedWrites = true;
    }
}

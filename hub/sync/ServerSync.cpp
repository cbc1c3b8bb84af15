/*
 * Brings the maker folder's news, help, software and firmware caches up to date with the download
 * server, one pass at a time. Sync() ends a running pass, sets the folders and addresses and
 * starts the thread, whose run() steps m_iStage through 1 to 5. Three waves of downloads go to the
 * temporary folder, each wave chosen from what the one before found changed, and the last stage
 * moves the changed files into the caches. The waves own the downloaders and m_Changed only points
 * into them; both are shared with Cleanup() under m_Lock. A timer repeats the pass.
 */
#include "hub/sync/ServerSync.h"

#include "content/KC_InstalledTool.h"
#include "content/KorvaneCache.h"
#include "content/KorvaneCacheItems.h"
#include "foundation/KFileNames.h"
#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "foundation/WorkingModeMonitor.h"
#include "hub/download/CRCDownloader.h"
#include "hub/download/DirectDownloader.h"
#include "hub/download/DownloadRequest.h"
#include "hub/download/WebServiceDownloader.h"
#include "hub/messages/AppMessageIDs.h"
#include "hub/settings/DovrelSettings.h"

#include <algorithm>

ServerSync* ServerSync::m_pInstance = nullptr;

const char* const ServerSync::Texts::CheckingServer = "Checking the server...";
const char* const ServerSync::Texts::Downloading = "Downloading updates...";
const char* const ServerSync::Texts::Finalizing = "Finalizing the download";

namespace
{
const char* const kSource = "ServerSync";
const char* const kTempFolderName = "Temp";
const char* const kHelpFolderName = "Help";
const char* const kHelpCheckValue = "Tarvik.khlp.crc";

/** Folders' download paths and the log word of each working mode. */
struct ModeRow
{
    const char *helpPath, *softwarePath, *firmwarePath, *logWord;
};
// Indexed by the numeric value of WorkingMode, so the rows must stay in the order of that enum;
// the first two modes share one set of paths.
const ModeRow kModes[] = {
    { "help/", "sw/", "fw/", "Prod" },
    { "help/", "sw/", "fw/", "Prod" },
    { "help_test/", "sw_test/", "fw_test/", "Test" },
    { "help_dev/", "sw_dev/", "fw_dev/", "Dev" },
    { "help_cod/", "sw_cod/", "fw_cod/", "Cod" },
};

/** The news and release notes: product of the query, file name. */
struct NewsRow
{
    const char *product, *fileName;
};
const NewsRow kNews[] = {
    { "tarvik", "tarviknews.txt" },     { "dovrel", "dovrelnews.txt" },         { "kl4", "kl4_release_notes.txt" },
    { "kn5", "kn5_release_notes.txt" }, { "kn5pw", "kn5pw_release_notes.txt" }, { "kt6", "kt6_release_notes.txt" },
};

/** The pass's fixed files, which no list entry may take over. */
juce::StringArray FixedNames()
{
    // This list seeds m_PassNames and backs IsUsableName(), so a file added to the first wave has
    // to be added here too.
    juce::StringArray names;
    for (const auto& row : kNews)
        names.add(row.fileName);
    names.add(kHelpCheckValue);
    names.add("Tarvik.khlp");
    names.add(KC_SoftwareItem::GetListFileName());
    names.add(KC_FirmwareItem::ListFileName);
    return names;
}

/** Stage 5 moves the files that others name last: payloads, then their check values, then lists and news. */
int MoveOrder(int id)
{
    switch (id)
    {
        case ServerSync::DID_HelpFile:
        case ServerSync::DID_Installer:
        case ServerSync::DID_FirmwareImage: return 0;
        case ServerSync::DID_HelpCheckValue:
        case ServerSync::DID_SoftwareCheckValue:
        case ServerSync::DID_FirmwareCheckValue: return 1;
        default: return 2;
    }
}

// The bit a moved file adds to the mask of Msg_ServerSync_NewStuffDownloaded. An installer and a
// firmware image give 2 | 4 = 6; lists and check values add nothing.
int MaskBit(int id)
{
    switch (id)
    {
        case ServerSync::DID_News: return 1;
        case ServerSync::DID_HelpFile: return 8;
        case ServerSync::DID_Installer: return 2;
        case ServerSync::DID_FirmwareImage: return 4;
        default: return 0;
    }
}

// Without a monitor the pass runs as production.
WorkingMode CurrentMode()
{
    return WorkingModeMonitor::m_pInstance != nullptr ? WorkingModeMonitor::m_pInstance->GetWorkingMode()
                                                      : WM_HardProduction;
}
} // namespace

// The settings may be null; Sync() then uses the default download server.
ServerSync::ServerSync(const juce::File& makerFolder, DovrelSettings* settings)
    : juce::Thread("ServerSync"), m_MakerFolder(makerFolder), m_pSettings(settings)
{
    m_pInstance = this;
}

ServerSync::~ServerSync()
{
    // The timer goes first, so that no tick starts a new pass while this one is taken down.
    stopTimer();
    Cleanup();
    // A later instance may have taken the pointer over; it is then left alone.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void ServerSync::Sync()
{
    // The early returns below leave the timer stopped, so after them no pass repeats until Sync()
    // is called again.
    stopTimer();
    Cleanup();
    // Without a maker folder a pass would write relative to the working folder; so would one that the toolkit
    // leaves relative (a path starting with "~" that names no user).
    if (m_MakerFolder == juce::File() || m_MakerFolder.getFullPathName().startsWithChar('~'))
        return;

    const juce::String address =
        m_pSettings != nullptr ? m_pSettings->GetDownloadServer() : juce::String(DovrelSettings::DefaultDownloadServer);
    const juce::URL service(address);
    if (! DownloadRequest::IsAllowedAddress(service))
    {
        NSLogger::Write(NSLogger::LevelError, kSource, "Download address refused", address);
        return;
    }

    const auto mode = CurrentMode();
    // Clamped to the table: with five rows, a mode value of 7 would use row 4.
    const auto& row = kModes[juce::jlimit(0, (int) std::size(kModes) - 1, (int) mode)];
    const auto suffix = WorkingModeMonitor::GetCacheFolderSuffix(mode);
    // The temporary folder takes no mode suffix, unlike the caches: one pass runs at a time and
    // each starts by emptying it.
    m_TempFolder = m_MakerFolder.getChildFile(kTempFolderName);
    m_NewsFolder = m_MakerFolder.getChildFile(KorvaneCache::NewsFolderName + suffix);
    m_HelpFolder = m_MakerFolder.getChildFile(kHelpFolderName + suffix);
    m_SoftwareFolder = m_MakerFolder.getChildFile(KorvaneCache::SoftwareFolderName + suffix);
    m_FirmwareFolder = m_MakerFolder.getChildFile(KorvaneCache::FirmwareFolderName + suffix);
    // These members are written without a lock because the thread has been stopped above and
    // starts only further down.
    m_ServiceURL = service;
    m_HelpURL = service.getChildURL(row.helpPath);
    m_SoftwareURL = service.getChildURL(row.softwarePath);
    m_FirmwareURL = service.getChildURL(row.firmwarePath);
    NSLogger::Write(NSLogger::LevelWarning, kSource, "Start sync", row.logWord);

    ++m_PassCount;
    m_PassProgress = 0;
    // Both counters start equal, so a pass that has received nothing by the first tick counts as
    // stuck and is restarted.
    m_ProgressAtTick = 0;
    startThread();
    startTimer(m_RestartPeriodMs);
}

void ServerSync::Cleanup()
{
    // Remembered now, because the thread no longer runs when the temporary folder is dealt with at
    // the end.
    const bool cancelled = isThreadRunning();
    if (cancelled)
    {
        NSLogger::Write(NSLogger::LevelWarning, kSource, "Cancel", {});
        // Every wait of the pass ends on this, and the transfers end with their streams: nothing is killed.
        signalThreadShouldExit();
        notify();
        // A stage that passed its exit test just before the signal may still start downloads after
        // this call; the loop further down cancels those.
        _CancelDownloaders();
        if (! stopThread(StopTimeoutMs))
        {
            NSLogger::Write(NSLogger::LevelWarning, kSource, "Cancel", "Pass still running");
            stopThread(-1);
        }
    }
    const juce::ScopedLock sl(m_Lock);
    // Cleared before the waves, since its pointers refer to downloaders that the waves own.
    m_Changed.clear();
    // Every worker is told first, so they end together rather than one after the other.
    for (auto* wave : { &m_FirstWave, &m_SecondWave, &m_ThirdWave })
        for (auto& downloader : *wave)
            downloader->Cancel();
    m_FirstWave.clear();
    m_SecondWave.clear();
    m_ThirdWave.clear();
    m_NextToStart = 0;
    m_PassNames.clear();
    // The cancelled pass's partial downloads would hold the disk until the next pass.
    if (cancelled && m_TempFolder != juce::File())
        m_TempFolder.deleteRecursively();
}

// Called while the pass may still be running: the lock keeps a stage from adding to the waves
// during the loop, so the call waits for the stage in progress to return.
void ServerSync::_CancelDownloaders()
{
    const juce::ScopedLock sl(m_Lock);
    for (auto* wave : { &m_FirstWave, &m_SecondWave, &m_ThirdWave })
        for (auto& downloader : *wave)
            downloader->Cancel();
}

// Restarts the pass unless it has moved on since the last tick. If the counter stood at 1000 and
// is now 5000, the pass goes on; if the next tick finds 5000 again, Sync() cancels it and begins
// anew. A pass that has ended is simply followed by the next one.
void ServerSync::timerCallback()
{
    const auto progress = m_PassProgress.load();
    if (isThreadRunning() && progress != m_ProgressAtTick)
    {
        m_ProgressAtTick = progress;
        NSLogger::Write(NSLogger::LevelInfo, kSource, "Restart postponed", "Pass still downloading");
        return;
    }
    Sync();
}

// Needs m_Lock held, as it walks the waves. A finished download counts one extra, so that one
// ending without a byte still shows as progress: two finished downloads of 300 and 0 bytes give
// 302.
void ServerSync::_NoteProgress()
{
    juce::int64 progress = 0;
    for (const auto* wave : { &m_FirstWave, &m_SecondWave, &m_ThirdWave })
        for (const auto& downloader : *wave)
            progress += downloader->GetBytesReceived() + (downloader->IsFinished() ? 1 : 0);
    m_PassProgress = progress;
}

juce::String ServerSync::GetInstalledVersion() const
{
    // A lock of its own, so a reader of the version need not wait for a stage, which holds m_Lock
    // throughout. The first stage takes this lock while holding m_Lock, so nothing may take them
    // in the opposite order.
    const juce::ScopedLock sl(m_VersionLock);
    return m_InstalledVersion;
}

void ServerSync::_Post(MessageBaseClass* message)
{
    MessageQueue::QueueMessage(message);
}

// Texts are compared by address, not by content, which works because callers pass the constants of
// Texts. Only the pass's thread calls this, so the last values need no lock.
void ServerSync::_PostProgress(int percent, const char* text)
{
    // While a wave is polled often the same report would be posted again and again.
    if (percent == m_LastPercent && text == m_pLastText)
        return;
    m_LastPercent = percent;
    m_pLastText = text;
    _Post(new Msg_ServerSync_Progress(percent, text));
}

// Decides whether a list entry may name a file of the pass. The length limit counts UTF-8 bytes,
// not characters.
bool ServerSync::IsUsableName(const juce::String& name)
{
    // A plain name keeps the pass's files in its folders: "~" would make the toolkit leave them relative to the
    // working folder, and separators or ".." would lead elsewhere.
    if (! KFileNames::IsPlainChildName(name) || (int) name.getNumBytesAsUTF8() > MaxNameLength || name.contains("..")
        || name.containsChar(':'))
        return false;
    // The pass forms names with ".crc" and ".bak" itself: the check value of "a.bin" is stored as
    // "a.bin.crc", so an entry with that very name would collide with it.
    for (const char* extension : { ".crc", ".bak", ".tmp" })
        if (name.endsWithIgnoreCase(extension))
            return false;
    return ! FixedNames().contains(name, true);
}

// Keeps empty fields, so positions stay meaningful: "1;;a.bin" gives "1", "" and "a.bin". A line
// without a semicolon gives one field, and a trailing semicolon adds an empty last one.
juce::StringArray ServerSync::SplitFields(const juce::String& line)
{
    juce::StringArray fields;
    int start = 0;
    for (int at = line.indexOfChar(';'); at >= 0; at = line.indexOfChar(start, ';'))
    {
        fields.add(line.substring(start, at));
        start = at + 1;
    }
    fields.add(line.substring(start));
    return fields;
}

bool ServerSync::_PrepareFolders()
{
    // run() returns at once after a failure here and never reaches its own closing report, so the
    // -1 that ends the progress is posted from here.
    const auto critical = [](const juce::File& folder) {
        NSLogger::Write(NSLogger::LevelError, kSource, "Impossible to create directory", folder.getFullPathName());
        _Post(new Msg_ServerSync_Progress(-1, {}));
        _Post(new Msg_ServerSync_CriticalError());
        return false;
    };
    m_TempFolder.deleteRecursively();
    if (! m_TempFolder.createDirectory() || ! m_TempFolder.isDirectory())
        return critical(m_TempFolder);
    // Existing cache folders keep their contents, which the downloads are compared with.
    for (const auto* folder : { &m_NewsFolder, &m_HelpFolder, &m_SoftwareFolder, &m_FirmwareFolder })
        if (! folder->exists() && ! folder->createDirectory())
            return critical(*folder);
    return true;
}

void ServerSync::_ReadInstalledVersion()
{
    // Where the setup program keeps the version in the registry, it is read at every pass, missing or not.
    KC_InstalledTool registered;
    if (KC_InstalledTool::ReadFromRegistry(platform::RegistryRoot::LocalMachine, KC_InstalledTool::RegistryKey,
                                           registered))
    {
        const juce::ScopedLock sl(m_VersionLock);
        m_InstalledVersion = registered.version;
        return;
    }
    // A missing record keeps what an earlier pass found.
    const auto installed = KC_InstalledTool::Read(m_MakerFolder);
    // A record whose application is no longer on disk counts as missing too.
    if (installed.IsEmpty() || ! installed.application.exists())
        return;
    const juce::ScopedLock sl(m_VersionLock);
    m_InstalledVersion = installed.version;
}

void ServerSync::run()
{
    // Forgets the previous pass's last report, so that the first one of this pass is posted even
    // if it is the same.
    m_LastPercent = -1;
    m_pLastText = nullptr;
    _PostProgress(0, Texts::CheckingServer);
    m_iStage = 0;
    if (! _PrepareFolders())
        return;
    _ReadInstalledVersion();
    m_iStage = 1;

    while (! threadShouldExit() && m_iStage != 0)
    {
        const int stage = m_iStage;
        bool pause = false;
        {
            // Held for one stage at a time and never across a wait, so that Cleanup() can get in
            // between to cancel the downloads.
            const juce::ScopedLock sl(m_Lock);
            switch (stage)
            {
                case 1: _Stage1(); break;
                case 2: _Stage2(); break;
                case 3: _Stage3(); break;
                case 4: _Stage4(); break;
                case 5: pause = _Stage5(); break;
                default: break;
            }
            _NoteProgress();
        }
        // Waits only after the polling stages; the first and the last go straight on. While
        // downloads are queued a different interval applies, because a free slot is filled only at
        // the next turn of the loop.
        if (stage >= 2 && stage <= 4)
            wait(_HasWaitingDownloads() ? StartWaitMs : WaveWaitMs);
        else if (stage < 0 || stage > 5)
            wait(UnknownStageWaitMs);

        // Set when an installer was replaced. _Stage5() then leaves the stage at 5 and the
        // temporary folder in place, so both are settled here; without the reset to 0 the last
        // stage would run again.
        if (pause)
        {
            // Outside the lock, and a restart ends it at once.
            wait(InstallerPauseMs);
            // After a cancel, Cleanup() removes the folder once the thread has ended.
            if (! threadShouldExit())
                m_TempFolder.deleteRecursively();
            m_iStage = 0;
        }
    }
    m_iStage = 0;
    _Post(new Msg_ServerSync_Progress(-1, {}));
}

// Starts the nine fixed downloads, six news files and three that lead to more, all at once and not
// limited by MaxRunningDownloads. The waves are empty here because Sync() calls Cleanup() before
// each pass.
void ServerSync::_Stage1()
{
    const auto version = GetInstalledVersion();
    m_PassNames = FixedNames();
    for (const auto& row : kNews)
        m_FirstWave.push_back(std::make_unique<WebServiceDownloader>(row.product, row.fileName, m_TempFolder, version,
                                                                     m_NewsFolder, m_ServiceURL));
    m_FirstWave.push_back(
        std::make_unique<DirectDownloader>(DID_HelpCheckValue, kHelpCheckValue, m_HelpURL, m_TempFolder, m_HelpFolder));
    m_FirstWave.push_back(std::make_unique<DirectDownloader>(DID_SoftwareList, KC_SoftwareItem::GetListFileName(),
                                                             m_SoftwareURL, m_TempFolder, m_SoftwareFolder));
    m_FirstWave.push_back(std::make_unique<DirectDownloader>(DID_FirmwareList, KC_FirmwareItem::ListFileName,
                                                             m_FirmwareURL, m_TempFolder, m_FirmwareFolder));
    for (auto& downloader : m_FirstWave)
        downloader->Start();
    m_iStage = 2;
}

// Polled until the whole first wave has ended; one failed download ends the pass. Then each
// changed file is noted for moving, and a changed help check value or list fills the second wave.
// An unchanged one is dropped, and nothing it refers to is looked at in this pass.
void ServerSync::_Stage2()
{
    int finished = 0;
    for (const auto& downloader : m_FirstWave)
        finished += downloader->IsFinished() ? 1 : 0;
    // The first wave covers 0 to 20 percent in whole numbers: 4 of 9 finished gives 80 / 9 = 8.
    _PostProgress(finished * 20 / (int) m_FirstWave.size(), Texts::CheckingServer);
    if (finished < (int) m_FirstWave.size() || _ReportFailure(m_FirstWave))
        return;

    for (auto& downloader : m_FirstWave)
    {
        if (downloader->CompareToLocal())
            continue;
        m_Changed.push_back(downloader.get());
        switch (downloader->GetID())
        {
            case DID_HelpCheckValue:
                // Dropping the last extension turns "Tarvik.khlp.crc" into "Tarvik.khlp", the file
                // the check value belongs to.
                m_SecondWave.push_back(std::make_unique<CRCDownloader>(
                    DID_HelpFile, downloader->GetLocalFile().getFileNameWithoutExtension(), m_HelpURL, m_TempFolder,
                    m_HelpFolder));
                break;
            case DID_SoftwareList:
                _AddListEntries(*downloader, DID_SoftwareCheckValue, m_SoftwareURL, m_SoftwareFolder);
                break;
            case DID_FirmwareList:
                _AddListEntries(*downloader, DID_FirmwareCheckValue, m_FirmwareURL, m_FirmwareFolder);
                break;
            default: break;
        }
    }
    m_NextToStart = 0;
    // Changed news files alone lead here, and so does a pass without any change: the last stage
    // then moves nothing and reports a mask of 0.
    if (m_SecondWave.empty())
    {
        m_iStage = 5;
        return;
    }
    _StartMore(m_SecondWave);
    m_iStage = 3;
}

// Queues the check values of a list's entries, not the payloads; those follow in the third wave
// for the check values that differ. An entry is a line of exactly three fields with the file name
// in the third, and other lines are ignored.
void ServerSync::_AddListEntries(const BaseDownloader& list, int id, const juce::URL& base, const juce::File& reference)
{
    const auto file = list.GetLocalFile();
    if (! file.existsAsFile() || file.getSize() > Downloader_SmallFile::MaxBytes)
        return;
    juce::StringArray lines;
    lines.addLines(file.loadFileAsString());

    // Counted per list, so each list may take up to m_ListLimit names. Repeated names are passed
    // over before the limit is tested and count neither as taken nor as dropped.
    int taken = 0, skipped = 0, dropped = 0;
    for (const auto& line : lines)
    {
        const auto fields = SplitFields(line);
        if (fields.size() != 3)
            continue;
        const auto& name = fields[2];
        if (! IsUsableName(name))
        {
            ++skipped;
            continue;
        }
        // A name already fetched in this pass, by this list or the other, is fetched once.
        if (m_PassNames.contains(name, true))
            continue;
        if (taken == m_ListLimit)
        {
            ++dropped;
            continue;
        }
        m_PassNames.add(name);
        m_SecondWave.push_back(std::make_unique<DirectDownloader>(id, name + ".crc", base, m_TempFolder, reference));
        ++taken;
    }
    if (skipped > 0)
        NSLogger::Write(NSLogger::LevelWarning, kSource, "List entries skipped",
                        file.getFileName() + ": " + juce::String(skipped));
    if (dropped > 0)
        NSLogger::Write(NSLogger::LevelWarning, kSource, "List entries beyond the limit",
                        file.getFileName() + ": " + juce::String(dropped));
}

// Fills 20 to 40 percent: a progress sum of 2.5 over 4 downloads gives 20 + 12 = 32. The division
// is sound because this stage is entered only with a filled second wave.
void ServerSync::_Stage3()
{
    _StartMore(m_SecondWave);
    _PostProgress(20 + (int) (_SumOfProgress(m_SecondWave) * 20.0f / (float) m_SecondWave.size()), Texts::Downloading);
    if (! _AllFinished(m_SecondWave) || _ReportFailure(m_SecondWave))
        return;

    for (auto& downloader : m_SecondWave)
    {
        if (downloader->CompareToLocal())
            continue;
        m_Changed.push_back(downloader.get());
        const int id = downloader->GetID();
        // The help file is a payload itself and needs no further download; only check values from
        // the lists lead to one.
        if (id != DID_SoftwareCheckValue && id != DID_FirmwareCheckValue)
            continue;
        const auto name = downloader->GetLocalFile().getFileNameWithoutExtension();
        const bool software = id == DID_SoftwareCheckValue;
        m_ThirdWave.push_back(std::make_unique<CRCDownloader>(software ? DID_Installer : DID_FirmwareImage, name,
                                                              software ? m_SoftwareURL : m_FirmwareURL, m_TempFolder,
                                                              software ? m_SoftwareFolder : m_FirmwareFolder));
    }
    // The index is shared by the second and third waves and must return to 0 before the third is
    // started.
    m_NextToStart = 0;
    if (m_ThirdWave.empty())
    {
        m_iStage = 5;
        return;
    }
    _StartMore(m_ThirdWave);
    m_iStage = 4;
}

// Fills 40 to 90 percent: a sum of 1.5 over 3 downloads gives 40 + 25 = 65.
void ServerSync::_Stage4()
{
    _StartMore(m_ThirdWave);
    _PostProgress(40 + (int) (_SumOfProgress(m_ThirdWave) * 50.0f / (float) m_ThirdWave.size()), Texts::Downloading);
    if (! _AllFinished(m_ThirdWave) || _ReportFailure(m_ThirdWave))
        return;
    // No comparison here, unlike the earlier waves: these payloads were fetched because their
    // check values differ, so each one replaces its cached file.
    for (auto& downloader : m_ThirdWave)
        m_Changed.push_back(downloader.get());
    m_iStage = 5;
}

// Moves the changed files into the caches, all or none. It never tests for an exit and runs under
// m_Lock, which Cleanup() needs for its cancel, so a cancel cannot break off a half-done move.
// Answers true when an installer was moved, leaving the end of the pass to run().
bool ServerSync::_Stage5()
{
    std::vector<BaseDownloader*> entries(m_Changed);
    // A list, its check value and its installer have the orders 2, 1 and 0, so they are moved as
    // installer, check value, list. Files of equal order keep the order in which they were noted.
    std::stable_sort(entries.begin(), entries.end(), [](const BaseDownloader* a, const BaseDownloader* b) {
        return MoveOrder(a->GetID()) < MoveOrder(b->GetID());
    });

    struct Moved
    {
        juce::File reference, backup; // no backup: the reference did not exist before
    };
    std::vector<Moved> moved;
    // Undoes the moves from last to first: a file that had a predecessor gets it back, and one
    // that is new to the cache is deleted.
    const auto restore = [&moved] {
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        {
            if (it->backup != juce::File())
                it->backup.moveFileTo(it->reference);
            else
                it->reference.deleteFile();
        }
    };

    int mask = 0;
    const int total = (int) entries.size();
    for (int n = 1; n <= total; ++n)
    {
        auto* entry = entries[(size_t) n - 1];
        mask |= MaskBit(entry->GetID());
        // Runs from above 90 up to 99: with 4 files the first gives 90 + 9 / 4 = 92 and the last
        // 90 + 36 / 4 = 99.
        _PostProgress(90 + n * 9 / total, Texts::Finalizing);

        const auto& reference = entry->GetReferenceFile();
        bool ok = reference.getFullPathName().isNotEmpty() && ! reference.isDirectory();
        if (ok && reference.existsAsFile())
        {
            // Named after the cache folder and the full name, so no two backups of the pass meet.
            const auto backup = KFileNames::ChildOf(m_TempFolder, reference.getParentDirectory().getFileName() + "_"
                                                                      + reference.getFileName() + ".bak");
            ok = backup != juce::File() && reference.moveFileTo(backup);
            // Noted before the new file is moved in, so that if that move fails, restore() also
            // puts this file's predecessor back.
            if (ok)
                moved.push_back({ reference, backup });
        }
        else if (ok)
        {
            moved.push_back({ reference, {} });
        }
        ok = ok && entry->GetLocalFile().moveFileTo(reference);
        if (! ok)
        {
            NSLogger::Write(NSLogger::LevelError, kSource, "Failed to copy file", reference.getFullPathName());
            // Back to the caches as they were: no list may name a file that is not there.
            restore();
            // Must follow restore(), because the backups lie in this folder.
            m_TempFolder.deleteRecursively();
            _Post(new Msg_ServerSync_DownloadFailed());
            m_iStage = 0;
            return false;
        }
        NSLogger::Write(NSLogger::LevelInfo, kSource, "New file version downloaded", reference.getFullPathName());
    }

    _Post(new Msg_ServerSync_NewStuffDownloaded(mask));
    if ((mask & 2) != 0)
        return true;
    m_iStage = 0;
    m_TempFolder.deleteRecursively();
    return false;
}

// Starts queued downloads in order until MaxRunningDownloads are running. Those before
// m_NextToStart have been started; if 3 have and 1 of them has finished, running begins at 2.
// Called with m_Lock held at each poll, it refills the slots of finished downloads.
void ServerSync::_StartMore(Wave& wave)
{
    int running = 0;
    for (size_t i = 0; i < m_NextToStart && i < wave.size(); ++i)
        running += wave[i]->IsFinished() ? 0 : 1;
    while (m_NextToStart < wave.size() && running < MaxRunningDownloads)
    {
        wave[m_NextToStart++]->Start();
        ++running;
    }
}

bool ServerSync::_HasWaitingDownloads()
{
    // Taken here because run() asks after it has released the stage's lock.
    const juce::ScopedLock sl(m_Lock);
    const auto& wave = m_iStage == 3 ? m_SecondWave : m_ThirdWave;
    return m_iStage >= 3 && m_NextToStart < wave.size();
}

bool ServerSync::_AllFinished(const Wave& wave) const
{
    // Downloads not yet started keep the wave open even when all the started ones have ended.
    if (m_NextToStart < wave.size())
        return false;
    return std::all_of(wave.begin(), wave.end(), [](const auto& d) { return d->IsFinished(); });
}

float ServerSync::_SumOfProgress(const Wave& wave) const
{
    float sum = 0.0f;
    for (const auto& downloader : wave)
        sum += downloader->GetProgress();
    return sum;
}

// Call it only once every download of the wave has ended. It logs each failed one rather than
// stopping at the first, and when it answers true the pass is over and the caller must return. The
// caches are still untouched then, since files leave the temporary folder only in the last stage.
bool ServerSync::_ReportFailure(const Wave& wave)
{
    bool failed = false;
    for (const auto& downloader : wave)
    {
        if (downloader->IsSuccessful())
            continue;
        NSLogger::Write(NSLogger::LevelError, kSource, "Failed to download file",
                        downloader->GetLocalFile().getFullPathName() + " | " + downloader->GetAddress().toString(true)
                            + " | " + downloader->GetFailureReason());
        failed = true;
    }
    if (! failed)
        return false;
    // Every download of the pass has ended: what they left in the temporary folder is of no more use.
    m_TempFolder.deleteRecursively();
    _Post(new Msg_ServerSync_DownloadFailed());
    m_iStage = 0;
    return true;
}

#include "foundation/WorkingModeMonitor.h"

#include "foundation/KFileRead.h"
#include "foundation/KUserFolders.h"
#include "foundation/MainMenuMessage_WorkingModeChanged.h"
#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"

WorkingModeMonitor* WorkingModeMonitor::m_pInstance = nullptr;

namespace
{
const char* const kMarkerMakerFolder = "Korvane";
const char* const kHubFolder = "Dovrel";
const char* const kMarkerFileName = "_m_.m";
const char* const kLegacyFileName = "kright.dat";
constexpr int kCheckPeriodMs = 2000;
// Three characters take at most 12 bytes and a byte-order mark: anything longer is "other content" anyway.
constexpr juce::int64 kMaxMarkerBytes = 64;

struct ModeInfo
{
    const char* name;
    const char* code; // the mode's character in the marker file; its value is also its mask bit
    const char* cacheSuffix;
};
const ModeInfo kModes[] = {
    { "Hard Production", "", "" },  { "Production", "0", "" },     { "Test", "1", "_Test" },
    { "Development", "2", "_Dev" }, { "App coding", "4", "_Cod" },
};

const ModeInfo* findMode(int mode)
{
    return juce::isPositiveAndBelow(mode, static_cast<int>(std::size(kModes))) ? &kModes[mode] : nullptr;
}
} // namespace

juce::File WorkingModeMonitor::GetMarkerFolder()
{
    return KUserFolders::ApplicationData().getChildFile(kMarkerMakerFolder).getChildFile(kHubFolder);
}

juce::String WorkingModeMonitor::GetModeName(WorkingMode mode)
{
    auto* info = findMode(mode);
    return info != nullptr ? info->name : "";
}

juce::String WorkingModeMonitor::GetCacheFolderSuffix(WorkingMode mode)
{
    auto* info = findMode(mode);
    return info != nullptr ? info->cacheSuffix : "";
}

WorkingModeMonitor::WorkingModeMonitor() : WorkingModeMonitor(GetMarkerFolder()) {}

WorkingModeMonitor::WorkingModeMonitor(const juce::File& markerFolder)
    : m_Path(markerFolder.getChildFile(kMarkerFileName))
{
    m_pInstance = this;

    const auto legacy = markerFolder.getChildFile(kLegacyFileName);
    if (legacy.existsAsFile())
        legacy.deleteFile();

    // This first announcement reaches the log only: no handler exists yet during start-up. The first timer
    // check announces the mode again, to the handlers registered by then.
    timerCallback();
    m_ReportPending = true;
    startTimer(kCheckPeriodMs);
}

WorkingModeMonitor::~WorkingModeMonitor()
{
    stopTimer();
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void WorkingModeMonitor::timerCallback()
{
    const int previous = m_Mode.load();
    int permittedMask = 0;
    int newMode = previous;
    juce::String modeName;

    // Only a regular file is read, and only its start: the check runs on the message thread, where a pipe's
    // open or a device's endless content would hold the program. What cannot be read counts as empty text.
    juce::String text;
    const auto read = m_Path == juce::File() || m_Path.isDirectory()
                          ? KFileRead::Result::Missing
                          : KFileRead::ReadText(m_Path, kMaxMarkerBytes, text);
    _NoteReadProblem(read);

    if (read == KFileRead::Result::Missing)
    {
        newMode = WM_HardProduction;
        modeName = GetModeName(WM_HardProduction);
    }
    else
    {
        int code = 0;
        if (text.length() != 3)
        {
            permittedMask = 3;
        }
        else if (text[0] >= '0' && text[2] >= '0')
        {
            permittedMask = text.substring(0, 2).getHexValue32(); // skips characters that are not hex digits
            code = static_cast<int>(text[2]) - '0';
        }

        const int selected = (permittedMask & code) != 0 ? code : 0;
        for (int mode = WM_Production; mode <= WM_AppCoding; ++mode)
        {
            if (juce::String(kModes[mode].code).getIntValue() == selected)
            {
                newMode = mode;
                modeName = kModes[mode].name;
                break;
            }
        }
    }
    m_PermittedMask = permittedMask;

    if (m_ReportPending || newMode != previous)
    {
        m_Mode = newMode;
        m_ReportPending = false;
        if (m_ChangeHandler)
            m_ChangeHandler();
        else
            MessageQueue::QueueMessage(new MainMenuMessage_WorkingModeChanged());
        NSLogger::Write(NSLogger::LevelInfo, "Global", "Working mode changed", modeName);
    }
}

void WorkingModeMonitor::_NoteReadProblem(KFileRead::Result result)
{
    // Logged once when it appears, not at every check.
    const bool problem = result != KFileRead::Result::Read && result != KFileRead::Result::Missing;
    const auto description = problem ? KFileRead::Describe(result) : juce::String();
    if (description == m_ReadProblem)
        return;
    m_ReadProblem = description;
    if (problem)
        NSLogger::Write(NSLogger::LevelWarning, "Global", "Working mode file not read",
                        m_Path.getFullPathName() + ": " + description);
}

void WorkingModeMonitor::SetWorkingMode(WorkingMode mode)
{
    auto text = juce::String::toHexString(m_PermittedMask.load()).toLowerCase().paddedLeft('0', 2);
    if (mode != WM_HardProduction)
        if (auto* info = findMode(mode))
            text << info->code;

    // Written beside the marker and renamed over it: a monitor that reads while we write sees the old or the
    // new content, never a part of it (which it would take for another mode).
    m_Path.getParentDirectory().createDirectory();
    juce::TemporaryFile temporary(m_Path);
    {
        juce::FileOutputStream out(temporary.getFile());
        if (! out.openedOk())
            return;
        out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.flush();
        if (out.getStatus().failed())
            return;
    }
    temporary.overwriteTargetFileWithTemporary();
}

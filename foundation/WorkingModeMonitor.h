#pragma once

#include "foundation/KFileRead.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

/** The five working modes; they choose the cache and download folders and gate developer features. */
enum WorkingMode
{
    WM_HardProduction = 0,
    WM_Production = 1,
    WM_Test = 2,
    WM_Development = 3,
    WM_AppCoding = 4
};

/** Watches the working-mode marker file "_m_.m" that the hub's mode menu writes in the hub's folder: reads
    it at construction and every 2000 ms, and announces each change on the bus (or to the change handler a
    program installed) and in the log.
    One monitor per process (m_pInstance), owned by the common services. The check runs on the message
    thread; the mode and mask may be read from any thread. */
class WorkingModeMonitor : public juce::Timer
{
public:
    /** Watches the marker file in the hub's folder of the maker's application-data folder. */
    WorkingModeMonitor();
    /** Watches the marker file in the given folder. */
    explicit WorkingModeMonitor(const juce::File& markerFolder);
    ~WorkingModeMonitor() override;

    WorkingMode GetWorkingMode() const noexcept { return static_cast<WorkingMode>(m_Mode.load()); }
    /** The permitted modes read by the last check: bit 0 Test, bit 1 Development, bit 2 App coding. */
    int GetPermittedMask() const noexcept { return m_PermittedMask.load(); }
    const juce::File& GetMarkerFile() const noexcept { return m_Path; }

    /** What a program does on a change instead of the bus message; an empty handler restores the message.
        Called on the message thread after the new mode is stored, so the handler reads it. */
    using ChangeHandler = std::function<void()>;
    void SetChangeHandler(ChangeHandler handler) { m_ChangeHandler = std::move(handler); }

    /** Writes the marker file for a mode (1 to 4; 0 writes the mask alone, which reads as mode 1). */
    void SetWorkingMode(WorkingMode mode);

    /** One check of the marker file. */
    void timerCallback() override;

    /** The hub's folder in the maker's folder of the user's application-data folder. */
    static juce::File GetMarkerFolder();
    /** "Hard Production", "Production", "Test", "Development", "App coding". */
    static juce::String GetModeName(WorkingMode mode);
    /** The suffix of the local cache folders: none, none, "_Test", "_Dev", "_Cod". */
    static juce::String GetCacheFolderSuffix(WorkingMode mode);

    static WorkingModeMonitor* m_pInstance;

private:
    void _NoteReadProblem(KFileRead::Result result);

    std::atomic<int> m_Mode { WM_HardProduction };
    bool m_ReportPending = true;
    juce::File m_Path;
    std::atomic<int> m_PermittedMask { 0 };
    ChangeHandler m_ChangeHandler;
    juce::String m_ReadProblem;

    JUCE_DECLARE_NON_COPYABLE(WorkingModeMonitor)
};

#pragma once

#include "foundation/KCommon.h"
#include "foundation/TarvikSettings.h"
#include "platform/InstanceLock.h"
#include "platform/LocalMessageSocket.h"
#include "tool/pages/look/MyLookAndFeel.h"
#include "tool/shell/UpgradeAndAccessChecker.h"
#include "widgets/base/VBlankFallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>

class MainComponent;
class TerminationSignalListener;

/** The configuration tool's application object: brings up the process-wide services in a fixed order, moves
    the settings and library of older versions to their places, opens the user settings and the main window,
    opens the document a command line names (its own, or a second start's, handed over through a local socket
    of the user), and asks before unsaved work is lost on quit. Message thread only. */
class TarvikApplication : public juce::JUCEApplication, private juce::Timer
{
public:
    /** The main window: its content is the main component, and its close button asks the application to quit
        after storing where the window was. */
    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow(const juce::String& title, juce::Colour background, TarvikSettings* settings);
        ~MainWindow() override;

        void closeButtonPressed() override;
        void resized() override;

        MainComponent* GetMainComponent() const noexcept { return m_pMainComponent; }
        /** Moves and, where the display is too small, shrinks the window so that it lies within the display's
            user area, its frame included. */
        void KeepOnDisplay();
        /** True when the window took the place stored under "mainwinpos". */
        bool WasRestored() const noexcept { return m_Restored; }

    private:
        bool m_Restored = false;
        TarvikSettings* m_pSettings;
        MainComponent* m_pMainComponent; // owned by the window as its content

        JUCE_DECLARE_NON_COPYABLE(MainWindow)
    };

    TarvikApplication();
    ~TarvikApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void suspended() override;
    void resumed() override;

    MainWindow* GetMainWindow() const noexcept { return m_pMainWindow.get(); }
    /** True when this start handed its command line to a running instance and ends. */
    bool HasHandedOverToRunningInstance() const noexcept { return m_HandedOver; }

    // The steps, each usable on its own ==============================================

    /** The command line's arguments: separated by blanks, line ends and tabs, a quoted text kept whole and
        unquoted, blank arguments dropped. */
    static juce::StringArray SplitCommandLine(const juce::String& commandLine);

    /** The first argument that names an existing ".rlns" file (extension in any letter case), relative names
        taken from the folder; none when the command line starts with "-". */
    static juce::File FindDocumentToOpen(const juce::String& commandLine, const juce::File& workingFolder);

    /** Opens the document a command line names, as a second start's command line is handled. With askFirst
        (a second start, which may come while the user works) unsaved changes are kept unless the user lets them
        go. */
    void HandleCommandLine(const juce::String& commandLine, const juce::File& workingFolder, bool askFirst);

    /** A second start's command line: handled at once when no question is open, otherwise once every open
        question is answered, in the order the starts came. */
    void QueueSecondStart(const juce::String& commandLine, const juce::File& workingFolder);
    std::size_t GetPendingSecondStartCount() const noexcept { return m_PendingSecondStarts.size(); }

    /** True in the working modes where one instance per user runs (0 to 2) and further starts hand over. */
    static bool SingleInstanceMode();

    /** Moves the settings file of older versions into place unless a settings file is there already, then
        removes the old file's folder. */
    static void MigrateLegacySettings(const juce::File& legacySettingsFile, const juce::File& settingsFile);

    /** Copies the files of the older versions' library that the library lacks (never over a file there), then
        removes the old library when everything in it is now in the library as it was. */
    static void MigrateLegacyLibrary(const juce::File& legacyLibrary, const juce::File& library);

    /** Deletes the per-device logs of the previous run directly in the log folder. */
    static void DeleteDeviceLogs(const juce::File& logFolder);

    /** The lock that the running instance of this user holds, beside the socket; empty when there is no place. */
    static std::string GetInstanceLockPath();
    /** The socket through which a second start hands over its command line; empty when there is no place. */
    static std::string GetSecondStartSocketPath();
    /** What a second start sends: its working folder, a zero byte, its command line. */
    static std::string MakeSecondStartMessage(const juce::File& workingFolder, const juce::String& commandLine);
    static bool ParseSecondStartMessage(const std::string& message, juce::File& workingFolder,
                                        juce::String& commandLine);

    /** The application-data folder: "Tarvik" in the maker's folder of the user's application-data folder. */
    static juce::File GetApplicationDataFolder();

    static const char* const ApplicationName;
    static const char* const LegacyName;
    static const char* const QuitQuestion;
    static constexpr int MinimumWindowHeight = 870;
    static constexpr std::size_t MaxSecondStartMessage = 16384;

private:
    void timerCallback() override;
    enum class HandOver
    {
        Done,
        NotYet,    // nobody answers yet
        Impossible // no place to meet, or a command line too long to send
    };

    void _StartSecondStartListener();
    /** Takes the user's instance lock, or hands over to its holder; false when this start ends. */
    bool _BecomeTheRunningInstance();
    HandOver _HandOverToRunningInstance();
    void _SayWhyThisStartEnds(const juce::String& event, const juce::String& text);
    void _RunPendingSecondStarts();
    void _OnTerminationRequested();
    void _ReleaseStartSaves();

    struct SecondStart
    {
        juce::String commandLine;
        juce::File workingFolder;
    };

    juce::File m_ApplicationDataFolder;
    std::unique_ptr<TarvikSettings> m_pSettings;
    std::unique_ptr<UpgradeAndAccessChecker> m_pSupportedDeviceTypes;
    std::unique_ptr<MyLookAndFeel> m_pLookAndFeel;
    std::unique_ptr<KCommon> m_pCommon;
    std::unique_ptr<VBlankFallback> m_pVBlankFallback;
    std::unique_ptr<MainWindow> m_pMainWindow;
    std::unique_ptr<TerminationSignalListener> m_pTerminationListener;
    platform::InstanceLock m_InstanceLock;
    platform::LocalMessageServer m_SecondStarts;
    std::deque<SecondStart> m_PendingSecondStarts;
    bool m_HandedOver = false; // this start ends before its window: handed over, or refused
    bool m_Refused = false;
    bool m_TerminationHeard = false;
    int m_TicksUntilSavesReleased = 0; // of the termination poll; 0: released

    JUCE_DECLARE_NON_COPYABLE(TarvikApplication)
};

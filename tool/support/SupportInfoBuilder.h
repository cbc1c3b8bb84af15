#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

#include "document/SystemFile.h"
#include "network/NetworkModelDevice.h"
#include "network/PhysicalNetworks.h"
#include "tool/support/SupportDialogBox.h"
#include "widgets/popups/OpenFileDialogBox.h"

/** A support request: collects the open configuration, the application log, a description of the computer
    and every online device's diagnostics into a private temporary folder, packs it into one ZIP file at the
    place the user chooses and shows that file. The builder, its popups and the ZIP step run on the message
    thread; the collection runs on the task thread "Data collection". The ZIP is written to a temporary
    file beside the target that replaces the target only once it is complete. */
class SupportInfoBuilder : public OpenFileDialogBox::Listener, private juce::Timer
{
public:
    /** The open document, or null when none is open. */
    using DocumentLookup = std::function<SystemFile::Ptr()>;

    explicit SupportInfoBuilder(DocumentLookup document);
    ~SupportInfoBuilder() override;

    /** Proposes a file and shows the save dialog; an error box when no document is open. */
    void Start();
    /** Stops the collection: no ZIP is written, the collected files are removed. */
    void Cancel();

    void onOpenFileDialogBoxAction(const juce::File& file) override;
    void onOpenFileDialogBoxClosed() override {}

    /** True from the choice of the file until the ZIP is written or the request is cancelled. */
    bool IsBusy() const noexcept { return m_pTask != nullptr || isTimerRunning(); }

    /** The system name, "_", the local time as fourteen digits and ".zip". */
    static juce::String GetProposedFileName(const juce::String& systemName, juce::Time now);
    /** The "computer.txt" text, line ends "\n". */
    static juce::String BuildComputerDescription();

    /** What "computer.txt" says of the physical networks: the detected networks ("*" marks the active one) and
        the signature of the network each used adapter belongs to ("ffffffffffffffff" for none). */
    static juce::String BuildPhysicalNetworkSections(const std::vector<PhysicalNetworks::PhysicalNetworkInfo>& networks,
                                                     juce::int64 activeSignature,
                                                     const juce::StringArray& usedAdapterFullNames);

    /** A file or folder name made from device or system text: legal, at most MaxEntryNameBytes bytes of UTF-8
        with the suffix, and unlike every name in `used` (letter case ignored), which it is added to. */
    static juce::String MakeEntryName(const juce::String& text, const juce::String& suffix, juce::StringArray& used);
    static constexpr int MaxEntryNameBytes = 200;

    /** The texts of the messages after the bundle is written. */
    struct Texts
    {
        static const char* const WrittenTitle;
        static const char* const WrittenText;
        static const char* const NotOpenedText;
        static const char* const FailedText;
    };

    OpenFileDialogBox& GetSaveDialog() noexcept { return m_SaveDialog; }
    SupportDialogBox& GetProgressPage() noexcept { return m_ProgressPage; }
    /** Called with the written ZIP; shows it in the file manager unless replaced. */
    std::function<void(const juce::File&)> m_OnBundleWritten;

    /** How long each device job lets the device log between its commands. Tests shorten them; a request takes
        the lengths in force when it starts. */
    struct DevicePauses
    {
        juce::int64 shortMs = 5000;
        juce::int64 longMs = 30000;
    };
    DevicePauses m_DevicePauses;

    class Task;

private:
    void timerCallback() override;
    void _OnDelayedStart();
    void _OnDelayedThreadCompleted();
    void _OnTaskFinished(int generation);
    bool _WriteZip(const juce::File& folder);
    void _DiscardTask();

    DocumentLookup m_Document;
    int m_Phase = 0;
    int m_Generation = 0;
    std::unique_ptr<Task> m_pTask;
    juce::File m_Target;
    OpenFileDialogBox m_SaveDialog;
    SupportDialogBox m_ProgressPage;

    JUCE_DECLARE_WEAK_REFERENCEABLE(SupportInfoBuilder)
    JUCE_DECLARE_NON_COPYABLE(SupportInfoBuilder)
};

/** Collects the files of one support request into its folder; tells the builder when it is done. */
class SupportInfoBuilder::Task : public juce::Thread
{
public:
    class DeviceState;

    Task(SupportInfoBuilder& owner, SystemFile::Ptr document, const juce::File& folder,
         juce::ReferenceCountedArray<NetworkModelDevice> devices, int generation);
    /** Stops the thread (waiting up to 10 s), then deletes the device jobs. Message thread. */
    ~Task() override;

    void run() override;
    const juce::File& GetFolder() const noexcept { return m_Folder; }
    bool HasCompleted() const noexcept { return m_Completed.load(); }
    /** True when a file of the bundle could not be written (a full disk): the bundle would lack it. */
    bool HasFailedWrites() const noexcept { return m_FailedWrites.load(); }

    static constexpr int StopWaitMs = 10000;

private:
    void _WriteDocument();
    void _CopyLog();
    void _RunDeviceJobs();
    void _WriteDeviceFiles();

    juce::WeakReference<SupportInfoBuilder> m_pOwner;
    SystemFile::Ptr m_pDocument;
    const juce::File m_Folder;
    juce::ReferenceCountedArray<NetworkModelDevice> m_Devices;
    const DevicePauses m_Pauses;
    std::vector<std::unique_ptr<DeviceState>> m_Jobs;
    juce::StringArray m_UsedTopNames; // the names directly in the folder, so that no two entries meet
    const int m_Generation;
    std::atomic<bool> m_Completed { false };
    std::atomic<bool> m_FailedWrites { false };
};

#pragma once

#include "document/SystemFile.h"
#include "foundation/MessageHandler.h"

#include <juce_events/juce_events.h>

namespace CNM
{
class SystemControllerElectionExtension;
}

/** Owns the open system configuration document and performs every new, open, save and save-as of it; and
    coordinates the tool instances on one network that have the same system open: the instance that last
    claimed control edits it, every other one is told, closes its popups, marks its document taken over and
    turns grey. It publishes a busy flag while a popup or the progress overlay is shown, which keeps the others
    from claiming control meanwhile. The main component owns one. Message thread only. */
class MultiTarvikManager : public MessageHandler
{
public:
    /** What the manager asks of its owner, the main component. */
    class Owner
    {
    public:
        virtual ~Owner() = default;
        /** Asks before modifications would be lost; false keeps the current document. */
        virtual bool CheckIFRiskOfDataLost(const juce::String& question) = 0;
        /** The newest cached remote copy of a system of this name (letters compared ignoring case), or none. */
        virtual juce::File FindNewestRemoteCopyForName(const juce::String& systemName) = 0;
        /** A document was opened with the select-devices flag clear: check the system's online devices for the
            mandatory firmware, without sending the configuration afterwards. */
        virtual void CheckMandatoryFirmwareForSystemWithoutUpdate() {}
        /** The current physical network should host a system of this name. */
        virtual void EnsureCurrentPhysicalNetworkIsHostingSystem(const juce::String&) {}
    };

    explicit MultiTarvikManager(Owner& owner);
    ~MultiTarvikManager() override;

    void OnMessage(MessageBaseClass* message) override;

    /** Claims control of the open system; with `checkRemoteCopy` a newer cached remote copy is offered. */
    void QueryControl(bool checkRemoteCopy);
    /** Makes the file the open document. A remote copy is written into the library under its system's name,
        but over a different local document of that name only when the user agrees. */
    void OpenFile(const juce::File& file, bool remoteCopy, bool showSelectDevicesPage);
    void NewFile();
    /** True for a document that was never saved nor loaded: it announces no system, so it neither claims
        control nor can be taken over. */
    static bool IsNeverSaved(const SystemFile& document) { return document.GetCurrentFile() == juce::File(); }
    /** Opens the cached remote copy with the id (its lower-case hexadecimal name); nothing when it is not there. */
    void OverwriteLocalFileWithRemoteCopy(juce::uint32 id);
    /** Saves the document into the library; false when it is not saved. */
    bool SaveFile();
    void SaveFileAs(const juce::File& file);

    /** A popup or the progress overlay became visible (true) or hidden (false): published after 500 ms. */
    void SetBusy(bool busy);

    const juce::ReferenceCountedObjectPtr<SystemFile>& GetSystemFile() const noexcept { return m_pSystemFile; }

    /** The texts of the manager's messages, in one place. */
    struct Texts
    {
        static const char* const RemoteTitle;
        static const char* const RemoteNewer;
        static const char* const UseLocal;
        static const char* const UseRemote;
        static const char* const ReplaceLocalText;
        static const char* const KeepLocalFile;
        static const char* const ReplaceWithRemote;
        static const char* const NewFileQuestion;
        static const char* const SaveTitle;
        static const char* const SaveFailed;
        static const char* const OpenTitle;
        static const char* const OpenFailed;
    };

    static constexpr int BusyDelayMs = 500;

private:
    /** Publishes the busy flag once, BusyDelayMs after the last change. */
    class DelayTimer : public juce::Timer
    {
    public:
        void timerCallback() override;

        bool m_PendingBusy = true;
    };

    void _OpenFile(const juce::File& file, bool remoteCopy, bool showSelectDevicesPage, bool userAgreedToReplace);
    bool _MayReplaceLocalDocument(SystemFile& remote, bool userAgreedToReplace);
    void _OnLoadFailed(const juce::File& file, const juce::String& reason);
    /** Tells the user and the log which file the save could not write, and why. */
    void _OnSaveFailed();
    void _OnRemoteTakeOver();
    static void _CloseAllPopups();
    static void _SetGrey(bool grey);
    static CNM::SystemControllerElectionExtension* _GetElectionExtension();

    Owner& m_Owner;
    juce::ReferenceCountedObjectPtr<SystemFile> m_pSystemFile;
    DelayTimer m_DelayTimer;

    JUCE_DECLARE_NON_COPYABLE(MultiTarvikManager)
};

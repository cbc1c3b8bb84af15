#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class SupportTab1;
class SupportTab2;

/** The support form's third page: prepares the request as a private folder of text files in the temporary
    folder ("computer.txt", "supportrequest.txt" and what a "Data" archive holds), previews the request text,
    and on Send packs the folder into a ZIP inside it (the request holds personal data), copies that to the
    desktop and hands it to the mail program with the request as body. Message thread; a "Data" archive is
    extracted on the page's worker thread "Support data", while Send waits. */
class SupportTab3 : public juce::Component, public juce::Button::Listener, private juce::AsyncUpdater
{
public:
    static const char* const SupportAddress;
    static const char* const FolderPrefix;
    static const char* const ComputerFileName;
    static const char* const RequestFileName;
    static const char* const MailSubject;

    /** At most this many bytes, and this many entries, are extracted from a "Data" archive. */
    static constexpr juce::int64 MaxExtractedBytes = 256 * 1024 * 1024;
    static constexpr int MaxExtractedEntries = 1000;

    struct Texts
    {
        static const char* const Prev;
        static const char* const Send;
        static const char* const ErrorTitle;
        static const char* const ZipFailed;
        static const char* const OK;
        static const char* const NotSentTitle;
        static const char* const NotSent;
    };

    SupportTab3(const SupportTab1& customer, const SupportTab2& issue);
    /** Stops an extraction, deletes the request folder with the ZIP of the last send (unless the user was told
        to fetch it) and the folders of ZIPs handed to the mail program. */
    ~SupportTab3() override;

    /** Replaces the request folder by a new one with the computer's description and the entries of the "Data"
        archive, then rebuilds the request. The archive is extracted on the worker: until it is done, Send is
        disabled, and "computer.txt" and the request are written again once it is. */
    void Reset(const juce::StringPairArray& pairs);
    /** Rewrites "supportrequest.txt" and the preview from the fields of the first two pages. */
    void UpdateRequest();

    /** The lines of "computer.txt" this hub writes, before those of an archive's own. */
    static juce::StringArray BuildComputerDescription();
    /** The request text's lines from the pages' fields and the request folder's files. */
    juce::StringArray BuildRequestLines() const;

    /** Extracts the archive's files into the folder: links, names that leave the folder, whatever lies beyond
        maxBytes in all and the entries after the first maxEntries are left out; stops at the first entry that
        cannot be written, and as soon as shouldStop answers true. Any thread. */
    static void ExtractArchive(const juce::File& archive, const juce::File& folder, juce::int64 maxBytes,
                               int maxEntries = MaxExtractedEntries, const std::function<bool()>& shouldStop = {});
    /** True while a "Data" archive is being extracted. */
    bool IsExtracting() const noexcept { return m_pExtraction != nullptr; }

    const juce::File& GetRequestFolder() const noexcept { return m_RequestFolder; }
    const juce::File& GetRequestFile() const noexcept { return m_RequestFile; }
    const juce::File& GetZipFile() const noexcept { return m_ZipFile; }
    juce::TextEditor& GetPreview() noexcept { return m_Preview; }
    juce::TextButton& GetPrevButton() noexcept { return m_Prev; }
    juce::TextButton& GetSendButton() noexcept { return m_Send; }
    /** The text of the last message shown to the user; empty when none was. */
    const juce::String& GetLastMessage() const noexcept { return m_LastMessage; }

    void buttonClicked(juce::Button* button) override;
    void resized() override;

private:
    class Extraction;

    void handleAsyncUpdate() override;
    void _StopExtraction();
    void _DeleteRequestFolder();
    /** Writes "computer.txt" (the hub's lines, then an archive's own) and the request. */
    void _FinishReset();
    void _Send();
    bool _WriteZip(const juce::File& zip) const;
    void _ShowMessage(juce::MessageBoxIconType type, const juce::String& title, const juce::String& text);

    const SupportTab1& m_Customer;
    const SupportTab2& m_Issue;
    juce::File m_RequestFolder;
    juce::File m_RequestFile;
    juce::File m_ZipFile;
    bool m_KeepFolder = false;               // the user was told to fetch the ZIP from the request folder
    juce::Array<juce::File> m_MailedFolders; // folders whose ZIP the mail program may still read
    juce::TextEditor m_Preview;
    juce::TextButton m_Prev;
    juce::TextButton m_Send;
    juce::String m_LastMessage;
    std::unique_ptr<Extraction> m_pExtraction;

    JUCE_DECLARE_NON_COPYABLE(SupportTab3)
};

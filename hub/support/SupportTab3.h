#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SupportTab1;
class SupportTab2;

/** The support form's third page: prepares the request as a private folder of text files in the temporary
    folder ("computer.txt", "supportrequest.txt" and what a "Data" archive holds), previews the request text,
    and on Send packs the folder into a ZIP beside it, copies that to the desktop and hands it to the mail
    program with the request as body. Message thread, synchronous. */
class SupportTab3 : public juce::Component, public juce::Button::Listener
{
public:
    static const char* const SupportAddress;
    static const char* const FolderPrefix;
    static const char* const ComputerFileName;
    static const char* const RequestFileName;
    static const char* const MailSubject;

    /** At most this many bytes are extracted from a "Data" archive. */
    static constexpr juce::int64 MaxExtractedBytes = 256 * 1024 * 1024;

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
    /** Deletes the request folder and the ZIP of the last send (unless the user was told to fetch it). */
    ~SupportTab3() override;

    /** Replaces the request folder by a new one with the computer's description and the entries of the "Data"
        archive, then rebuilds the request. */
    void Reset(const juce::StringPairArray& pairs);
    /** Rewrites "supportrequest.txt" and the preview from the fields of the first two pages. */
    void UpdateRequest();

    /** The lines of "computer.txt" this hub writes, before those of an archive's own. */
    static juce::StringArray BuildComputerDescription();
    /** The request text's lines from the pages' fields and the request folder's files. */
    juce::StringArray BuildRequestLines() const;

    /** Extracts the archive's files into the folder: links, names that leave the folder and whatever lies
        beyond maxBytes in all are left out; stops at the first entry that cannot be written. */
    static void ExtractArchive(const juce::File& archive, const juce::File& folder, juce::int64 maxBytes);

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
    void _Send();
    bool _WriteZip(const juce::File& zip) const;
    void _ShowMessage(juce::MessageBoxIconType type, const juce::String& title, const juce::String& text);

    const SupportTab1& m_Customer;
    const SupportTab2& m_Issue;
    juce::File m_RequestFolder;
    juce::File m_RequestFile;
    juce::File m_ZipFile;
    juce::TextEditor m_Preview;
    juce::TextButton m_Prev;
    juce::TextButton m_Send;
    juce::String m_LastMessage;

    JUCE_DECLARE_NON_COPYABLE(SupportTab3)
};

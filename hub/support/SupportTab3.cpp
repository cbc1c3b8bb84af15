#include "hub/support/SupportTab3.h"

#include "foundation/NSLogger.h"
#include "hub/support/SupportComponent.h"
#include "hub/support/SupportTab1.h"
#include "hub/support/SupportTab2.h"
#include "hub/support/SupportWindow.h"
#include "platform/MailComposer.h"
#include "platform/PrivateFolder.h"

const char* const SupportTab3::SupportAddress = "support@korvane.com";
const char* const SupportTab3::FolderPrefix = "KorvaneSupport_";
const char* const SupportTab3::ComputerFileName = "computer.txt";
const char* const SupportTab3::RequestFileName = "supportrequest.txt";
const char* const SupportTab3::MailSubject = "Support request";

const char* const SupportTab3::Texts::Prev = "Prev";
const char* const SupportTab3::Texts::Send = "Send";
const char* const SupportTab3::Texts::ErrorTitle = "Error";
const char* const SupportTab3::Texts::ZipFailed = "Failed to zip request data";
const char* const SupportTab3::Texts::OK = "OK";
const char* const SupportTab3::Texts::NotSentTitle = "Support request";
const char* const SupportTab3::Texts::NotSent =
    "Neither your email client nor your desktop could take the request. Please send this file to %address%:\n%path%";

namespace
{
const char* const kSource = "Support";
const char* const kLineEnd = "\r\n";
constexpr int kCompressionLevel = 4;
constexpr int kZipBufferBytes = 16384;
constexpr float kPreviewFontHeight = 18.0f;

const char* const kSendHint =
    "By clicking on [Send], you will be redirected to your email client with an automatically created message that "
    "you will only have to send.";
const char* const kFallbackHint =
    "If the message can't be prepared in your default email client, then a copy of the zip file to be sent at ";

/** Whether a ZIP entry name stays inside the folder it is extracted to. */
bool StaysInside(const juce::String& name)
{
    if (name.isEmpty() || name.startsWithChar('/') || name.startsWithChar('\\') || name.containsChar(':'))
        return false;
    for (const auto& part : juce::StringArray::fromTokens(name.replaceCharacter('\\', '/'), "/", {}))
        if (part == "..")
            return false;
    return true;
}
constexpr int kCopyBlockBytes = 65536;
constexpr int kExtractionStopWaitMs = 10000;
} // namespace

/** The worker that extracts a "Data" archive into the request folder; tells the page when it is done. */
class SupportTab3::Extraction : public juce::Thread
{
public:
    Extraction(juce::AsyncUpdater& done, const juce::File& archive, const juce::File& folder)
        : juce::Thread("Support data"), m_Done(done), m_Archive(archive), m_Folder(folder)
    {
    }

    ~Extraction() override { stopThread(kExtractionStopWaitMs); }

    void run() override
    {
        ExtractArchive(m_Archive, m_Folder, MaxExtractedBytes, MaxExtractedEntries,
                       [this] { return threadShouldExit(); });
        if (! threadShouldExit())
            m_Done.triggerAsyncUpdate();
    }

private:
    juce::AsyncUpdater& m_Done;
    const juce::File m_Archive;
    const juce::File m_Folder;
};

SupportTab3::SupportTab3(const SupportTab1& customer, const SupportTab2& issue)
    : m_Customer(customer), m_Issue(issue), m_Prev(Texts::Prev), m_Send(Texts::Send)
{
    m_Preview.setReadOnly(true);
    m_Preview.setMultiLine(true, true);
    m_Preview.setFont(juce::Font(kPreviewFontHeight));
    addAndMakeVisible(m_Preview);
    m_Prev.addListener(this);
    m_Send.addListener(this);
    addAndMakeVisible(m_Prev);
    addAndMakeVisible(m_Send);
}

SupportTab3::~SupportTab3()
{
    _StopExtraction();
    m_Prev.removeListener(this);
    m_Send.removeListener(this);
    _DeleteRequestFolder();
    for (const auto& folder : m_MailedFolders)
        folder.deleteRecursively();
}

juce::StringArray SupportTab3::BuildComputerDescription()
{
    using S = juce::SystemStats;
    return { "## System description",
             "Operating system: " + S::getOperatingSystemName() + " (64) " + S::getUserLanguage(),
             "CPU vendor: " + S::getCpuVendor(),
             "CPU model: " + S::getCpuModel(),
             "CPU speed: " + juce::String(S::getCpuSpeedInMegahertz()) + "MHz",
             "CPU cores: " + juce::String(S::getNumCpus()),
             "RAM: " + juce::String(S::getMemorySizeInMegabytes()) + "Mb" };
}

void SupportTab3::Reset(const juce::StringPairArray& pairs)
{
    _StopExtraction();
    _DeleteRequestFolder();
    m_RequestFolder = juce::File();
    m_RequestFile = juce::File();
    m_ZipFile = juce::File();

    // A folder only this user may enter, under a name nobody can take first: the request holds personal data.
    const auto prefix = FolderPrefix + juce::Time::getCurrentTime().formatted("%Y%m%d%H%M%S") + "_";
    std::string created;
    if (platform::CreatePrivateFolder(
            juce::File::getSpecialLocation(juce::File::tempDirectory).getFullPathName().toStdString(),
            prefix.toStdString(), created))
        m_RequestFolder = juce::File(juce::String(created));
    else
        NSLogger::Write(NSLogger::LevelError, kSource, "Request folder not created", prefix);

    const auto data = pairs["Data"].unquoted();
    if (m_RequestFolder == juce::File() || data.isEmpty() || ! juce::File::isAbsolutePath(data)
        || ! juce::File(data).existsAsFile())
    {
        _FinishReset();
        return;
    }
    // An archive may hold many entries: the form stays responsive while the worker extracts them, and the
    // request can be sent once they are in and "computer.txt" has taken the archive's lines.
    m_Send.setEnabled(false);
    UpdateRequest();
    m_pExtraction =
        std::make_unique<Extraction>(static_cast<juce::AsyncUpdater&>(*this), juce::File(data), m_RequestFolder);
    m_pExtraction->startThread();
}

void SupportTab3::_DeleteRequestFolder()
{
    // A folder whose ZIP the user was told to fetch is theirs now.
    if (m_RequestFolder != juce::File() && m_RequestFolder.isDirectory() && ! m_KeepFolder)
        m_RequestFolder.deleteRecursively();
    m_KeepFolder = false;
}

void SupportTab3::handleAsyncUpdate()
{
    if (m_pExtraction == nullptr)
        return;
    m_pExtraction.reset();
    _FinishReset();
    m_Send.setEnabled(true);
}

void SupportTab3::_StopExtraction()
{
    if (m_pExtraction == nullptr)
        return;
    m_pExtraction->signalThreadShouldExit();
    m_pExtraction.reset();
    cancelPendingUpdate();
    m_Send.setEnabled(true);
}

void SupportTab3::_FinishReset()
{
    if (m_RequestFolder != juce::File())
    {
        auto lines = BuildComputerDescription();
        const auto computer = m_RequestFolder.getChildFile(ComputerFileName);
        if (computer.existsAsFile())
        {
            juce::StringArray own;
            computer.readLines(own);
            // readLines leaves an empty last entry for a text that ends with a line break.
            if (own.size() > 0 && own[own.size() - 1].isEmpty())
                own.remove(own.size() - 1);
            lines.addArray(own);
        }
        computer.replaceWithText(lines.joinIntoString("\n"), false, false, kLineEnd);
    }
    UpdateRequest();
}

void SupportTab3::ExtractArchive(const juce::File& archive, const juce::File& folder, juce::int64 maxBytes,
                                 int maxEntries, const std::function<bool()>& shouldStop)
{
    const auto stop = [&] { return shouldStop != nullptr && shouldStop(); };
    juce::ZipFile zip(archive);
    if (zip.getNumEntries() > maxEntries)
        NSLogger::Write(NSLogger::LevelWarning, kSource, "Archive cut",
                        archive.getFullPathName() + ": " + juce::String(zip.getNumEntries()) + " entries");
    juce::int64 left = maxBytes;
    for (int i = 0; i < juce::jmin(zip.getNumEntries(), maxEntries) && ! stop(); ++i)
    {
        const auto* entry = zip.getEntry(i);
        // A link could lead a later entry out of the folder, and names with ".." or a root lead there directly.
        if (entry == nullptr || entry->isSymbolicLink || ! StaysInside(entry->filename))
            continue;
        const auto target = folder.getChildFile(entry->filename);
        if (! target.isAChildOf(folder))
            continue;
        if (entry->filename.endsWithChar('/') || entry->filename.endsWithChar('\\'))
        {
            if (! target.createDirectory())
                return;
            continue;
        }
        std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(i));
        if (in == nullptr || ! target.getParentDirectory().createDirectory())
            return;
        juce::FileOutputStream out(target);
        if (! out.openedOk() || ! out.setPosition(0) || out.truncate().failed())
            return;
        // The sizes in the archive may lie: the cap counts what is actually written.
        juce::int64 written = 0;
        juce::HeapBlock<char> block(kCopyBlockBytes);
        while (written <= left && ! stop())
        {
            const auto wanted = (int) juce::jmin((juce::int64) kCopyBlockBytes, left + 1 - written);
            const int got = in->read(block, wanted);
            if (got <= 0 || ! out.write(block, (size_t) got))
                break;
            written += got;
        }
        out.flush();
        if (written > left)
        {
            out.truncate();
            target.deleteFile();
            NSLogger::Write(NSLogger::LevelWarning, kSource, "Archive cut", archive.getFullPathName());
            return;
        }
        left -= written;
        if (out.getStatus().failed() || ! in->isExhausted())
            return;
    }
}

juce::StringArray SupportTab3::BuildRequestLines() const
{
    juce::StringArray lines { "Name: " + m_Customer.GetName(),
                              "Company: " + m_Customer.GetCompany(),
                              "Country: " + m_Customer.GetCountry(),
                              "City: " + m_Customer.GetCity(),
                              "Email: " + m_Customer.GetEmail(),
                              "Phone: " + m_Customer.GetPhone(),
                              "About: " + m_Issue.GetAbout(),
                              "About 2: " + m_Issue.GetProduct(),
                              "Reason: " + m_Issue.GetReason(),
                              "Context: " + m_Issue.GetContext(),
                              "Context 2: " + m_Issue.GetContextDetails(),
                              "Description: " + m_Issue.GetDescription() };
    if (m_Issue.IsReproduceRowShown())
        lines.add("How to reproduce: " + m_Issue.GetHowToReproduce());
    lines.add("Attached information:");
    lines.add("- computer description, including operating system, CPU, RAM and network interfaces");
    const bool folder = m_RequestFolder != juce::File() && m_RequestFolder.isDirectory();
    if (folder && m_RequestFolder.getNumberOfChildFiles(juce::File::findFiles, "*.rlns") > 0)
        lines.add("- Tarvik system configuration file");
    if (folder && m_RequestFolder.getNumberOfChildFiles(juce::File::findFiles, "system_*.txt") > 0)
        lines.add("- Description and status of the devices currently visible from the network");
    return lines;
}

void SupportTab3::UpdateRequest()
{
    auto lines = BuildRequestLines();
    if (m_RequestFolder != juce::File() && m_RequestFolder.isDirectory())
    {
        m_RequestFile = m_RequestFolder.getChildFile(RequestFileName);
        m_RequestFile.replaceWithText(lines.joinIntoString("\n"), false, false, kLineEnd);
    }
    lines.add({});
    lines.add({});
    lines.add(kSendHint);
    lines.add({});
    lines.add(kFallbackHint + juce::String(SupportAddress) + " is copied to your desktop ("
              + m_RequestFolder.getFileName() + ".zip).");
    m_Preview.setText(lines.joinIntoString("\n"), juce::dontSendNotification);
}

bool SupportTab3::_WriteZip(const juce::File& zip) const
{
    juce::ZipFile::Builder builder;
    for (const auto& file : m_RequestFolder.findChildFiles(juce::File::findFiles, false, "*"))
        if (file != zip) // the ZIP of an earlier attempt lies in the folder too
            builder.addFile(file, kCompressionLevel, file.getFileName());

    // A fresh temporary file that replaces the target whole: never appended to, never half written. Only the
    // user may read it, also once it is copied or moved out of the private folder.
    juce::TemporaryFile temporary(zip, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out(temporary.getFile(), kZipBufferBytes);
        if (! out.openedOk() || ! platform::MakeFilePrivate(temporary.getFile().getFullPathName().toStdString())
            || ! builder.writeToStream(out, nullptr))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

void SupportTab3::_Send()
{
    if (IsExtracting())
        return;
    m_ZipFile = juce::File();
    if (m_RequestFolder == juce::File() || ! m_RequestFolder.isDirectory())
    {
        _ShowMessage(juce::MessageBoxIconType::WarningIcon, juce::translate(Texts::ErrorTitle),
                     juce::translate(Texts::ZipFailed));
        return;
    }
    // Inside the private folder: the request holds personal data, which no other user of the shared temporary
    // folder may read.
    const auto zip = m_RequestFolder.getChildFile(m_RequestFolder.getFileName() + ".zip");
    if (! _WriteZip(zip))
    {
        _ShowMessage(juce::MessageBoxIconType::WarningIcon, juce::translate(Texts::ErrorTitle),
                     juce::translate(Texts::ZipFailed));
        return;
    }
    m_ZipFile = zip;

    const auto body = m_RequestFile.loadFileAsString();
    const auto desktop = juce::File::getSpecialLocation(juce::File::userDesktopDirectory);
    const auto copy = desktop.getChildFile(zip.getFileName());
    // The copy is the user's alone too: a home folder may be open to other users.
    const bool copied = desktop.isDirectory() && zip.copyFileTo(copy)
                        && platform::MakeFilePrivate(copy.getFullPathName().toStdString());
    // The mail program reads its attachment whenever it likes, up to the moment the user sends: it gets the
    // user's own desktop copy, so the one in the temporary folder can go at once.
    const auto attachment = copied ? copy : zip;
    const bool mailed = platform::ComposeMail(SupportAddress, MailSubject, body.toStdString(),
                                              { attachment.getFullPathName().toStdString() });
    NSLogger::Write(NSLogger::LevelInfo, kSource, "Support request prepared",
                    juce::String("desktop copy ") + (copied ? "made" : "failed") + ", mail program "
                        + (mailed ? "started" : "not started"));
    if (! copied && ! mailed)
    {
        // The request reached nobody: the ZIP stays in its private folder, and the user is told where.
        const auto path = zip.getFullPathName();
        m_KeepFolder = true;
        _ShowMessage(juce::MessageBoxIconType::WarningIcon, juce::translate(Texts::NotSentTitle),
                     juce::translate(Texts::NotSent).replace("%address%", SupportAddress).replace("%path%", path));
        return;
    }
    if (copied)
    {
        m_RequestFolder.deleteRecursively();
    }
    else
    {
        // The mail program was handed the private ZIP: it stays, unreadable to others, until the hub ends; only
        // the texts beside it go now.
        for (const auto& file : m_RequestFolder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            if (file != zip)
                file.deleteRecursively();
        m_MailedFolders.add(m_RequestFolder);
        m_RequestFolder = juce::File();
        m_RequestFile = juce::File();
    }
    if (auto* window = findParentComponentOfClass<SupportWindow>())
        window->setVisible(false);
}

void SupportTab3::_ShowMessage(juce::MessageBoxIconType type, const juce::String& title, const juce::String& text)
{
    m_LastMessage = text;
    // The toolkit's boxes live in the hub window, which is hidden while the form shows; this one opens over the
    // form.
    juce::AlertWindow::showMessageBoxAsync(type, title, text, juce::translate(Texts::OK), this);
}

void SupportTab3::buttonClicked(juce::Button* button)
{
    if (button == &m_Prev)
    {
        if (auto* owner = findParentComponentOfClass<SupportComponent>())
            owner->ShowPage(SupportComponent::Page_Customer);
    }
    else if (button == &m_Send)
    {
        _Send();
    }
}

void SupportTab3::resized()
{
    m_Send.setBounds(getWidth() - 87, getHeight() - 31, 80, 24);
    m_Prev.setBounds(m_Send.getX() - m_Send.getWidth() - 7, m_Send.getY(), m_Send.getWidth(), m_Send.getHeight());
    m_Preview.setBounds(0, 0, getWidth(), m_Send.getY() - 10);
}

/*
 * Simulates how a device takes an uploaded file: an announcement makes it pull the file from the
 * sender in chunks, while its status word tells how that goes. OnFileUploadRequest stores the
 * announced values and queues a Download; BeforeSend rewrites or holds back queries,
 * OnFileChunkReply counts progress, and OnFileDownloadDone checks the result and reports it. These
 * calls share the pending values and flags under m_Lock. One upload is pulled at a time, with
 * m_Pulling set meanwhile, and the mode decides where the sequence breaks off.
 */
#include "tests/support/devsim/DevSimUpload.h"

#include "protocol/CNMMessages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace devsim
{

// Only the exact lower-case words match, and on false the mode is unchanged. accept takes the
// file, refuse reports failure at once, fail does so after the pull, ignore does nothing, and
// stall stops about half way.
bool Upload::ParseMode(const std::string& text, Mode& mode)
{
    if (text == "accept")
        mode = Mode::Accept;
    else if (text == "refuse")
        mode = Mode::Refuse;
    else if (text == "fail")
        mode = Mode::Fail;
    else if (text == "ignore")
        mode = Mode::Ignore;
    else if (text == "stall")
        mode = Mode::Stall;
    else
        return false;
    return true;
}

uint32_t Download::Queue(const CNM::InstanceID& source, uint32_t firstParameter, uint32_t secondParameter,
                         uint32_t callerTag)
{
    std::call_once(m_Started, [this] { startThread(); });
    return QueueTask(source, firstParameter, secondParameter, callerTag);
}

Upload::Upload(CNM::Engine& engine, Mode mode)
    : m_Engine(engine), m_Mode(mode), m_pDownload(std::make_unique<Download>(engine, *this))
{
}

Upload::~Upload()
{
    // The download reports to this object, so it goes first, while the lock and the pending values
    // still exist.
    m_pDownload.reset();
}

uint32_t Upload::CheckValue(uint64_t size)
{
    // Depends on the length alone: each byte shifts out 8 of the 32 ones, so 0 bytes give 0, one
    // gives 0xFF000000, and from four on the result stays 0xFFFFFFFF.
    uint32_t value = 0xFFFFFFFFu;
    for (uint64_t i = 0; i < size && value != 0; ++i)
        value >>= 8;
    return ~value;
}

uint32_t Upload::CountChunk(bool pulling, uint32_t pulledFileID, uint32_t pulledSize, uint32_t& received,
                            uint32_t fileID, uint32_t offset, uint32_t length)
{
    // Only the next chunk in order counts, so a repeated one does not raise the progress twice;
    // the size test prevents a division by zero.
    if (! pulling || fileID != pulledFileID || offset != received || pulledSize == 0)
        return 0;
    received += length;
    // Scales to 0xFFFF for the whole file: 250 of 1000 bytes give 16383. The product passes 32
    // bits above 65537 bytes, hence the cast. A result of 0 is raised to 1, as 0 means a chunk
    // that was not counted.
    const auto progress = (uint32_t) (((uint64_t) received * 0xFFFF) / pulledSize);
    return progress == 0 ? 1 : progress;
}

uint32_t Upload::FindConformanceHash(const std::vector<uint8_t>& bytes)
{
    const std::string text(bytes.begin(), bytes.end());
    const auto key = text.find("\"cnfH\"");
    if (key == std::string::npos)
        return 0;
    auto at = text.find(':', key);
    if (at == std::string::npos)
        return 0;
    ++at;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    // strtoul stops at the first character that is no digit, so "1234," reads as 1234; a value
    // that does not start with a number gives 0, like a missing key.
    return (uint32_t) std::strtoul(text.c_str() + at, nullptr, 10);
}

namespace
{
void AppendUtf8(std::string& out, uint32_t c)
{
    // The lead byte tells the length and each further byte carries 6 bits: 0xE9 becomes C3 A9,
    // 0x20AC becomes E2 82 AC.
    if (c < 0x80)
        out += (char) c;
    else if (c < 0x800)
        out += (char) (0xC0 | (c >> 6)), out += (char) (0x80 | (c & 0x3F));
    else if (c < 0x10000)
        out += (char) (0xE0 | (c >> 12)), out += (char) (0x80 | ((c >> 6) & 0x3F)), out += (char) (0x80 | (c & 0x3F));
    else
        out += (char) (0xF0 | (c >> 18)), out += (char) (0x80 | ((c >> 12) & 0x3F)),
            out += (char) (0x80 | ((c >> 6) & 0x3F)), out += (char) (0x80 | (c & 0x3F));
}

bool ReadHex4(const std::string& text, size_t at, uint32_t& value)
{
    if (at + 4 > text.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + 4; ++i)
    {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return false;
        value = value * 16 + (uint32_t) digit;
    }
    return true;
}
} // namespace

bool Upload::FindSystemName(const std::vector<uint8_t>& bytes, std::string& name)
{
    // The tool writes the top-level members first, so the first "cfgName" is the document's own.
    const std::string text(bytes.begin(), bytes.end());
    const auto key = text.find("\"cfgName\"");
    if (key == std::string::npos)
        return false;
    size_t at = key + 9;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    if (at >= text.size() || text[at] != ':')
        return false;
    ++at;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    if (at >= text.size() || text[at] != '"')
        return false;
    std::string value;
    for (++at; at < text.size(); ++at)
    {
        const char c = text[at];
        if (c == '"')
        {
            // Written only at the closing quote, so a false result leaves the caller's name as it
            // was.
            name = value;
            return true;
        }
        if ((unsigned char) c < 0x20)
            return false;
        if (c != '\\')
        {
            value += c;
            continue;
        }
        if (++at >= text.size())
            return false;
        switch (text[at])
        {
            case '"': value += '"'; break;
            case '\\': value += '\\'; break;
            case '/': value += '/'; break;
            case 'b': value += '\b'; break;
            case 'f': value += '\f'; break;
            case 'n': value += '\n'; break;
            case 'r': value += '\r'; break;
            case 't': value += '\t'; break;
            case 'u':
            {
                uint32_t unit = 0;
                if (! ReadHex4(text, at + 1, unit))
                    return false;
                // Stops on the last hex digit, because the for loop steps past it.
                at += 4;
                // A surrogate pair is one character; a lone half is not well formed.
                if (unit >= 0xD800 && unit < 0xDC00)
                {
                    uint32_t low = 0;
                    if (at + 2 >= text.size() || text[at + 1] != '\\' || text[at + 2] != 'u'
                        || ! ReadHex4(text, at + 3, low) || low < 0xDC00 || low >= 0xE000)
                        return false;
                    at += 6;
                    // D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
                else if (unit >= 0xDC00 && unit < 0xE000)
                    return false;
                AppendUtf8(value, unit);
                break;
            }
            default: return false;
        }
    }
    return false;
}

void Upload::_SetStatus(uint32_t state, uint32_t progress)
{
    // State in the upper half, progress in the lower: a state of 2 with 0x8000 gives 0x00028000.
    m_Engine.SetStatusWord((state << 16) | (progress & 0xFFFF));
}

void Upload::OnFileUploadRequest(uint32_t purpose, uint32_t size, uint32_t check, uint32_t fileID,
                                 const CNM::InstanceID& source)
{
    std::printf("UPLOAD %u %u 0x%08X %u\n", purpose, size, check, fileID);
    std::fflush(stdout);
    {
        std::lock_guard<std::mutex> l(m_Lock);
        if (m_Pulling || m_Mode == Mode::Ignore)
            return; // a repeated request while the file comes in, or a device that does not listen
        if (m_Mode == Mode::Refuse)
        {
            _SetStatus(kStateFailed, 0);
            std::printf("UPLOAD REFUSED %u\n", fileID);
            std::fflush(stdout);
            return;
        }
        // Filled before the task is queued, since BeforeSend and the reply handlers compare
        // against these values.
        m_Pulling = true;
        m_PendingFileID = fileID;
        m_PendingPurpose = purpose;
        m_PendingSize = size;
        m_PendingCheck = check;
        m_Received = 0;
    }
    _SetStatus(kStateDownloading, 0);
    // Queued without the lock, which the download's callbacks take; 0 means no task, so the next
    // request may try again.
    if (m_pDownload->Queue(source, purpose, fileID) == 0)
    {
        std::lock_guard<std::mutex> l(m_Lock);
        m_Pulling = false;
    }
}

void Upload::OnFirmwareUpdate(uint32_t version, uint32_t deviceType, uint32_t size, uint32_t check, uint32_t fileID)
{
    std::printf("FIRMWARE 0x%08X %u %u 0x%08X %u\n", version, deviceType, size, check, fileID);
    std::fflush(stdout);
}

bool Upload::BeforeSend(CNM::BaseMsg& msg)
{
    if (auto* chunkQuery = dynamic_cast<CNM::MsgQueryFileChunk*>(&msg))
    {
        uint32_t fileID = 0;
        {
            std::lock_guard<std::mutex> l(m_Lock);
            // Stalls at the first chunk from the middle on: with 1000 bytes in chunks of 250,
            // offsets 0 and 250 pass and 500 is held back. Offset 0 passes in any case, so a file
            // of a single chunk never stalls.
            if (m_Mode != Mode::Stall || ! m_Pulling || chunkQuery->m_FileID != m_PendingFileID
                || chunkQuery->m_Offset == 0 || chunkQuery->m_Offset < m_PendingSize / 2)
                return true;
            if (m_Stalled)
                return false;
            m_Stalled = true;
            fileID = m_PendingFileID;
        }
        std::printf("UPLOAD STALLED %u\n", fileID);
        std::fflush(stdout);
        return false;
    }
    auto* query = dynamic_cast<CNM::MsgQueryFileInfo*>(&msg);
    if (query == nullptr || query->m_Form != 2)
        return true;
    std::lock_guard<std::mutex> l(m_Lock);
    // The task was queued with purpose and file ID; when its query carries them in form 2, it is
    // rewritten to form 1 with the file ID alone.
    if (m_Pulling && query->m_FirstParameter == m_PendingPurpose && query->m_SecondParameter == m_PendingFileID)
    {
        query->m_Form = 1;
        query->m_FirstParameter = m_PendingFileID;
        query->m_SecondParameter = 0;
    }
    return true;
}

void Upload::OnFileInfoReply(uint32_t fileID, uint32_t size)
{
    std::lock_guard<std::mutex> l(m_Lock);
    // Only a report: the pull goes on, and OnFileDownloadDone decides by the bytes that came in.
    if (m_Pulling && fileID == m_PendingFileID && size != m_PendingSize)
        std::printf("UPLOAD SIZE %u differs from the announced %u\n", size, m_PendingSize);
}

void Upload::OnFileChunkReply(uint32_t fileID, uint32_t offset, uint32_t length)
{
    uint32_t progress = 0;
    {
        std::lock_guard<std::mutex> l(m_Lock);
        progress = CountChunk(m_Pulling, m_PendingFileID, m_PendingSize, m_Received, fileID, offset, length);
    }
    if (progress != 0)
        _SetStatus(kStateDownloading, progress);
}

void Upload::OnFileDownloadDone(CNM::FileDownload::Task* task, bool success)
{
    // The Download is shared: a task with the other listener's tag is passed on and leaves the
    // pending upload alone.
    if (m_pOtherListener != nullptr && task->callerTag == m_OtherTag)
    {
        m_pOtherListener->OnFileDownloadDone(task, success);
        return;
    }
    std::vector<uint8_t> bytes;
    uint32_t size = 0, check = 0, fileID = 0;
    {
        std::lock_guard<std::mutex> l(m_Lock);
        // m_Pulling stays set here, which is what makes OnFileUploadRequest ignore later requests.
        if (m_Stalled)
            return; // a hung device reports nothing more and takes no other file
        m_Pulling = false;
        size = m_PendingSize;
        check = m_PendingCheck;
        fileID = m_PendingFileID;
    }
    if (success)
        bytes.assign(task->data.getData(), task->data.getData() + task->received);
    // The device takes the file only when it is whole: the announced size and check value.
    const bool whole = success && bytes.size() == size && CheckValue(bytes.size()) == check;
    if (! whole || m_Mode == Mode::Fail)
    {
        _SetStatus(kStateFailed, 0);
        std::printf("UPLOAD FAILED %u\n", fileID);
        std::fflush(stdout);
        return;
    }
    const uint32_t hash = FindConformanceHash(bytes);
    // Called before the success is reported, so whoever waits for that finds the callback
    // finished.
    if (m_Hold != nullptr)
        m_Hold(m_HoldContext, bytes, hash);
    _SetStatus(kStateSucceeded, 0);
    std::printf("UPLOAD DONE %u %zu 0x%08X\n", fileID, bytes.size(), hash);
    std::fflush(stdout);
}

} // namespace devsim

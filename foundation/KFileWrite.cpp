#include "foundation/KFileWrite.h"

CheckedFileWriter::CheckedFileWriter(const juce::File& file) : m_File(file), m_Out(file, 0) {}

bool CheckedFileWriter::Write(const void* data, size_t size)
{
    auto* bytes = static_cast<const char*>(data);
    m_Ok = m_Ok && m_Out.openedOk();
    for (size_t done = 0; m_Ok && done < size;)
    {
        const auto piece = juce::jmin(ChunkSize, size - done);
        const auto before = m_Out.getPosition();
        const bool whole = m_Out.write(bytes + done, piece);
        const auto wrote = m_Out.getPosition() - before;
        // A short write is no error yet: the rest is written again, and that write tells why it stops (a full
        // disk answers the second one with its error).
        m_Ok = m_Out.getStatus().wasOk() && (whole || wrote > 0);
        done += (size_t) wrote;
        m_Written += wrote;
    }
    return m_Ok;
}

bool CheckedFileWriter::Finish()
{
    if (m_Ok && m_Out.openedOk())
    {
        m_Out.flush();
        m_Ok = m_Out.getStatus().wasOk() && m_Out.getPosition() == m_Written && m_File.getSize() == m_Written;
    }
    else
    {
        m_Ok = false;
    }
    return m_Ok;
}

juce::String CheckedFileWriter::GetReason() const
{
    const auto status = m_Out.getStatus();
    if (status.failed())
        return status.getErrorMessage();
    return juce::translate("Not all of the file reached the disk.");
}

bool CheckedFileWriter::WriteWhole(const juce::File& file, const void* data, size_t size)
{
    CheckedFileWriter writer(file);
    return writer.Write(data, size) && writer.Finish();
}

#pragma once

#include <juce_core/juce_core.h>

/** Writes the bytes to a new file, checking every write, the flush to the disk and the size the file has
    then: a full disk may accept part of a write and report no error, or fail only when flushed. The toolkit's
    own file writers report such a write as success. One thread at a time. */
class CheckedFileWriter
{
public:
    /** Bytes go to the disk in pieces of this size, each write checked on its own. */
    static constexpr size_t ChunkSize = 64 * 1024;

    explicit CheckedFileWriter(const juce::File& file);

    /** Appends the bytes; false once any write has failed. */
    bool Write(const void* data, size_t size);

    /** Flushes to the disk; true when every byte arrived. */
    bool Finish();

    /** Why the bytes did not all arrive, as the system said it; after a failed Write or Finish. */
    juce::String GetReason() const;

    /** Writes the bytes as the whole of a new file; true when all of them arrived. */
    static bool WriteWhole(const juce::File& file, const void* data, size_t size);

private:
    juce::File m_File;
    // Unbuffered: each write reaches the system at once and its result is the one checked.
    juce::FileOutputStream m_Out;
    juce::int64 m_Written = 0;
    bool m_Ok = true;
};

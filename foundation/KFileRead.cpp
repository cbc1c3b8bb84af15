/*
 * Reads whole files within a size limit and reports the outcome as a result code. The text reader
 * builds on the byte reader, which leaves opening and checking the file to the platform layer and
 * translates its answer. Both empty their output before anything can fail, so a caller never sees
 * old content after an error. Resolving links is separate and reads no file content.
 */
#include "foundation/KFileRead.h"

#include "platform/RegularFile.h"

namespace
{
// Loops of links end here, as the system's own resolution does.
constexpr int kMaxLinkHops = 40;

KFileRead::Result fromPlatform(platform::RegularFileResult result)
{
    switch (result)
    {
        case platform::RegularFileResult::Read: return KFileRead::Result::Read;
        case platform::RegularFileResult::Missing: return KFileRead::Result::Missing;
        case platform::RegularFileResult::NotRegularFile: return KFileRead::Result::NotRegularFile;
        case platform::RegularFileResult::TooLarge: return KFileRead::Result::TooLarge;
        case platform::RegularFileResult::ReadError: break;
    }
    // A value outside the listed cases also ends up here and counts as a read error.
    return KFileRead::Result::ReadError;
}
} // namespace

KFileRead::Result KFileRead::ReadBytes(const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    // An empty path is answered here and never reaches the platform call.
    if (file == juce::File())
        return Result::Missing;
    std::string data;
    // A negative limit is raised to 0 first; cast directly, -1 would become the largest size there
    // is and lift the limit.
    const auto result = fromPlatform(platform::ReadRegularFile(
        file.getFullPathName().toStdString(), (std::size_t) juce::jmax((juce::int64) 0, maxBytes), data));
    if (result == Result::Read)
        bytes.replaceAll(data.data(), data.size());
    return result;
}

KFileRead::Result KFileRead::ReadText(const juce::File& file, juce::int64 maxBytes, juce::String& text)
{
    text.clear();
    juce::MemoryBlock bytes;
    // The limit counts the stored bytes, not the characters they decode to.
    const auto result = ReadBytes(file, maxBytes, bytes);
    if (result == Result::Read)
        text = juce::String::createStringFromData(bytes.getData(), (int) bytes.getSize());
    return result;
}

juce::String KFileRead::Describe(Result result)
{
    switch (result)
    {
        case Result::Read: return {};
        case Result::Missing: return "missing";
        case Result::NotRegularFile: return "not a regular file";
        case Result::TooLarge: return "too large";
        case Result::ReadError: break;
    }
    return "cannot be read";
}

juce::File KFileRead::FollowLinks(const juce::File& file)
{
    auto current = file;
    // A target that does not exist is no link itself, so the loop ends and returns it. For two
    // links a and b pointing at each other, the 40 hops run out and a comes back, still a link.
    for (int hop = 0; hop < kMaxLinkHops && current.isSymbolicLink(); ++hop)
    {
        // A relative target is relative to the link's folder; getLinkedTarget makes it absolute so.
        const auto target = current.getLinkedTarget();
        // Without a usable next step the last link reached is returned, not an empty file.
        if (target == current || target == juce::File())
            break;
        current = target;
    }
    return current;
}

#pragma once

#include <juce_core/juce_core.h>

/** Reads files that a program finds at start (its settings, the working-mode marker, the last document) without
    trusting what is there: only a regular file is opened (links to one are followed), the open never waits on a
    pipe or device, and at most the limit plus one byte is read, so a file that claims a small size but never
    ends is refused as too large. Any thread. */
class KFileRead
{
public:
    enum class Result
    {
        Read,
        Missing,
        NotRegularFile,
        TooLarge,
        ReadError
    };

    /** The file's bytes when it is a regular file of at most maxBytes bytes; otherwise the bytes are empty. */
    static Result ReadBytes(const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);

    /** The file's text (UTF-8, or UTF-16 with its byte-order mark, as the framework reads text files). */
    static Result ReadText(const juce::File& file, juce::int64 maxBytes, juce::String& text);

    /** Why a file was not read, for the log: "not a regular file", "too large", "cannot be read", "missing". */
    static juce::String Describe(Result result);

    /** The file a link (or a chain of links) points at, or the file itself when it is none; a link that points
        at nothing yet still names the file to create. */
    static juce::File FollowLinks(const juce::File& file);
};

#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace testsupport
{
/** Names that a device, a server, a document or a user may send, each meant to make a writer put a file outside
    its folder or fail: home-folder forms, parent and absolute paths, both separators, control characters and a
    name longer than any file system takes. A NUL cannot sit in the toolkit's string: text read from bytes turns
    it into "?". */
inline std::vector<juce::String> HostileNames()
{
    return { "~",
             "~x",
             "~root",
             "~/.bashrc",
             "..",
             ".",
             "../../escape",
             "/abs",
             "/etc/passwd",
             "a\\b",
             "a/b",
             juce::String::charToString(1) + "bell" + juce::String::charToString(127),
             juce::String::repeatedString("x", 300) };
}
} // namespace testsupport

/*
 * Pins down which link targets are accepted: a table runs through IsAllowed, then Open is called
 * with a recording handler to show that refused targets do not reach it. SetHandler swaps shared
 * state and gives back the previous handler. A test that installs one therefore has to restore it
 * at its end.
 */
#include "widgets/markup/HTMLEditor_LinkOpener.h"

#include <gtest/gtest.h>

TEST(HTMLEditorLinkOpener, OnlyWellFormedWebAndMailTargetsAreAllowed)
{
    struct Case
    {
        const char* target;
        bool allowed;
    };
    // The scheme may be in capitals, but something must follow it. A single quote passes, while
    // blanks, double quotes and line breaks are refused.
    const Case cases[] = {
        { "http://example.com", true },
        { "https://example.com/path?q=1&r=two#part", true },
        { "HTTPS://Example.COM/", true },
        { "mailto:support@example.com", true },
        { "mailto:support@example.com?subject=Hello%20there", true },
        { "https://example.com/o'brien", true },
        { "http://", false },
        { "mailto:", false },
        { "", false },
        { "file:///etc/passwd", false },
        { "/etc/passwd", false },
        { "C:\\Windows\\notepad.exe", false },
        { "ftp://example.com/file", false },
        { "javascript:alert(1)", false },
        { "smb://server/share", false },
        { "httpx://example.com", false },
        { " https://example.com", false },
        { "https://example.com/a b", false },
        { "https://example.com/\"; rm -rf ~; \"", false },
        { "https://example.com/$(reboot)", false },
        { "https://example.com/`reboot`", false },
        { "https://example.com/\\\"", false },
        { "https://example.com/\nnext", false },
        { "https://example.com/<tag>", false },
    };

    for (auto& c : cases)
        EXPECT_EQ(HTMLEditor_LinkOpener::IsAllowed(c.target), c.allowed) << c.target;

    EXPECT_FALSE(HTMLEditor_LinkOpener::IsAllowed(juce::String::fromUTF8("https://ex\xc3\xa4mple.com")))
        << "written %-escaped or not at all";
}

TEST(HTMLEditorLinkOpener, OpenHandsOnlyAllowedTargetsToTheHandler)
{
    juce::StringArray opened;
    // The handler refers to the local list, so it must not stay installed once this test returns.
    auto previous = HTMLEditor_LinkOpener::SetHandler([&](const juce::String& target) {
        opened.add(target);
        return true;
    });

    EXPECT_TRUE(HTMLEditor_LinkOpener::Open("https://example.com"));
    EXPECT_FALSE(HTMLEditor_LinkOpener::Open("file:///tmp/x"));
    EXPECT_FALSE(HTMLEditor_LinkOpener::Open("/usr/bin/xterm"));
    // Comparing the whole list also proves that neither refused target was handed over.
    EXPECT_EQ(opened, juce::StringArray("https://example.com"));

    HTMLEditor_LinkOpener::SetHandler(std::move(previous));
}

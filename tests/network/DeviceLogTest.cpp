/*
 * Creates devices with made-up names and checks the log files they open, the format of the lines
 * and the cleaning of text that came from a device. Building a device already opens its log and
 * writes a first line, so the folders and the working mode must be set before MakeDevice; the
 * fixture does this with a temporary folder and a mode that writes logs. The tests then read the
 * file back from disk. The last test covers the step before all this, turning raw bytes into a
 * valid string.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tests/network/DeviceFixture.h"

namespace
{
using namespace networktest;

using DeviceLogTest = DeviceTest;

// Names come from the network: whatever a device announces, its files stay plain names inside their folders.
TEST_F(DeviceLogTest, HostileInstanceNamesGiveLegalFileNamesInTheFolder)
{
    const juce::String hostile[] = { "../../etc/passwd",
                                     "..",
                                     "a/b\\c",
                                     "",
                                     "CON",
                                     "nul.txt",
                                     ".hidden",
                                     "x:y*z?<>|\"",
                                     juce::String::charToString(1) + "bell" + juce::String::charToString(127),
                                     juce::String::repeatedString("long", 100),
                                     juce::CharPointer_UTF8("B\xc3\xbchne \xe2\x80\x94 1"),
                                     "dots...in...name " };
    uint8_t id = 10;
    for (const auto& name : hostile)
    {
        SCOPED_TRACE(name);
        // A new id byte per name makes each one a device of its own, even where two names end up
        // alike after cleaning.
        auto device = MakeDevice(name.toRawUTF8(), 78, id++);
        for (const auto& file : { device->m_DevlogFile, device->m_MemoryStatisticsFile })
        {
            const auto fileName = file.getFileName();
            EXPECT_TRUE(file.getParentDirectory() == Folder().getChildFile("Log")
                        || file.getParentDirectory() == Folder().getChildFile("Debug"));
            EXPECT_FALSE(fileName.contains("..")) << fileName;
            EXPECT_FALSE(fileName.startsWith(".")) << fileName;
            // Plain ASCII only, so the umlaut and the dash of the UTF-8 name must have been
            // replaced as well.
            EXPECT_TRUE(fileName.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -_()."))
                << fileName;
            // The limit applies to the name itself; the 16 leave room for a counter and the
            // extension, as in "(1).devlog".
            EXPECT_LE(fileName.length(), NetworkModelDevice::MaxFileNameLength + 16) << fileName;
        }
        // Windows reserves CON as a device name in any case and with any extension, so a file must
        // not be called that.
        EXPECT_FALSE(device->m_DevlogFile.getFileNameWithoutExtension().equalsIgnoreCase("CON"));
        EXPECT_TRUE(device->m_DevlogFile.existsAsFile()) << "the first line was written";
    }
}

TEST_F(DeviceLogTest, ADeviceThatComesBackWritesASecondFile)
{
    auto first = MakeDevice("BP 7", 78, 1);
    // Same name but another id. The first file already exists, so a counter goes before the
    // extension instead of both devices sharing one log.
    auto second = MakeDevice("BP 7", 78, 2);
    EXPECT_EQ(first->m_DevlogFile.getFileName(), "BP 7.devlog");
    EXPECT_EQ(second->m_DevlogFile.getFileName(), "BP 7(1).devlog");
}

TEST_F(DeviceLogTest, LineFormat)
{
    // Months count from 0 in juce::Time, so this is January. The hour is written without a leading
    // zero, the minutes, seconds and milliseconds with them.
    const juce::Time morning(2026, 0, 2, 9, 5, 7, 45, true);
    EXPECT_EQ(NetworkModelDevice::FormatDevlogLine(morning, "a\nb"), "9:05:07:045> a\r\nb\r\n");
    const juce::Time evening(2026, 0, 2, 23, 59, 0, 999, true);
    EXPECT_EQ(NetworkModelDevice::FormatDevlogLine(evening, ""), "23:59:00:999> \r\n");

    // A device's text keeps its line breaks, but no control character that a terminal showing the log acts on.
    const struct
    {
        juce::String text, written;
    } fromDevices[] = {
        { "Beltpack\x1b[2J", "Beltpack\\x1B[2J" },
        { "a\r\nb", "a\r\nb" },
        { "over\rwrite", "over\\x0Dwrite" },
        { juce::String("del\x7f ") + juce::String::charToString(0x9b) + "31m", "del\\x7F \\x9B31m" },
        { juce::String("tab\tand ") + juce::String::charToString(0xe9),
          juce::String("tab\tand ") + juce::String::charToString(0xe9) },
    };
    for (const auto& c : fromDevices)
        EXPECT_EQ(NetworkModelDevice::FormatDevlogLine(morning, c.text), "9:05:07:045> " + c.written + "\r\n")
            << c.text;

    auto device = MakeDevice("BP 8", 78);
    auto lines = DevlogLines(*device);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].endsWith("> " + juce::String::repeatedString("=", 62)));
}

// Replies on engine threads and sends on the message thread write to one log: every line stays whole.
TEST_F(DeviceLogTest, LinesFromSeveralThreadsNeverInterleave)
{
    auto device = MakeDevice("BP 9", 78);
    const auto payload = juce::String::repeatedString("0123456789", 40);
    std::vector<std::thread> writers;
    // The thread number is captured by value, because the loop changes t while the threads run.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                device->WriteDevlog("T" + juce::String(t) + " " + payload);
        });
    // Joining first makes sure that all lines are written before the file is read, and that the
    // device and the payload outlive their users.
    for (auto& w : writers)
        w.join();

    int written = 0;
    for (auto& line : DevlogLines(*device))
    {
        const auto text = line.fromFirstOccurrenceOf("> ", false, false);
        if (! text.startsWith("T"))
            continue;
        ++written;
        // "T", one digit and a blank make 3 characters before the 400 of the payload. Two mixed
        // lines would fail here, and a lost one in the count of 4 * 200 = 800.
        EXPECT_EQ(text.length(), 3 + payload.length()) << line;
        EXPECT_TRUE(text.endsWith(payload)) << line;
    }
    EXPECT_EQ(written, 800);
}

TEST_F(DeviceLogTest, LowerWorkingModesWriteNoLogButCreateTheDebugFolder)
{
    // Must come before MakeDevice, since a device built in the fixture's own mode would already
    // have created its log.
    SetWorkingMode(WM_Production);
    auto device = MakeDevice("BP 10", 78);
    device->WriteDevlog("not written");
    EXPECT_FALSE(device->m_DevlogFile.exists());
    // The fixture creates only the Log folder, so this one comes from the device.
    EXPECT_TRUE(Folder().getChildFile("Debug").isDirectory());
}

TEST_F(DeviceLogTest, MemorySeriesFollowTheDeviceType)
{
    EXPECT_TRUE(MakeDevice("Client", 255, 1)->m_MemoryStatistics.empty());
    // Type 255 is stored as 0 and has no memory series.
    EXPECT_EQ(MakeDevice("Client", 255, 2)->m_DeviceType, 0);
    auto station = MakeDevice("KN", 84, 3);
    ASSERT_EQ(station->m_MemoryStatistics.size(), 12u);
    EXPECT_EQ(station->m_MemoryStatistics[0].name, "Ext SDRAM - TotalHeap");
    EXPECT_EQ(station->m_MemoryStatistics[11].name, "Int SRAM - LargestBlockSize");
    EXPECT_EQ(MakeDevice("KL", 78, 4)->m_MemoryStatistics.size(), 18u);
}
// Names and replies come from the network as bytes; the toolkit's strings need valid UTF-8.
TEST(DeviceText, BytesThatAreNotUTF8BecomeMarks)
{
    struct Case
    {
        // A std::string can carry a zero byte; the case with "a\0b" passes its length, as the text
        // would otherwise end after the "a".
        std::string bytes;
        const char* text;
    };
    // There is one mark per bad byte, not per broken character. In "\xdb\xcf" the first byte opens
    // a two-byte form that the second does not continue, and the second is followed by a dot,
    // which gives two marks.
    const Case cases[] = {
        { "Beltpack 7", "Beltpack 7" },
        { "B\xc3\xbchne", "B\xc3\xbchne" },
        { "1,10.0\xdb\xcf.6", "1,10.0??.6" },
        { std::string("a\0b", 3), "a?b" },
        { "\xff\xfe", "??" },
        // Longer forms than a character needs (the toolkit would copy them into a buffer sized for the short
        // form), a surrogate, a code past U+10FFFF, a sequence cut at the end; a four-byte character stays.
        { "h \xf0\x87\x87\x87|", "h ????|" },
        { "\xc0\xaf", "??" },
        { "\xed\xa0\x80", "???" },
        { "\xf4\x90\x80\x80", "????" },
        { "ab\xe2\x82", "ab??" },
        { "\xf0\x9f\x8e\xa7", "\xf0\x9f\x8e\xa7" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetworkModelDevice::TextFromDevice(CNM::String(c.bytes)), juce::String::fromUTF8(c.text)) << c.text;
}
} // namespace

/*
 * Runs registry, file, timer, private-folder and system queries against the live Windows system
 * and compares what comes back. The registry and file tests cross two routes, the Win32 or
 * standard library call and the JUCE toolkit, so that a value written by one must be read alike by
 * the other. The registry test works under a key built from process id and tick count, which the
 * fixture removes afterwards; the folder and file tests work inside temporary folders. The timer
 * test needs a running message loop, since JUCE delivers timer callbacks on the message thread.
 */
#include "platform/CrashSignals.h"
#include "platform/FolderWatcher.h"
#include "platform/NetworkInterfaces.h"
#include "platform/PrivateFolder.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <windows.h>

namespace
{
/** A registry key of this process's own under HKCU, removed with everything in it at the end. */
class RegistryFixture : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so the name is formed anew each time;
    // the process id keeps two runs side by side out of each other's key.
    const std::wstring m_Key = L"Software\\TarvikTests\\console-" + std::to_wstring(GetCurrentProcessId()) + L"-"
                               + std::to_wstring(GetTickCount64());

    // Runs after a failed ASSERT too. The results are ignored because the test body may already
    // have deleted the key.
    void TearDown() override
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, m_Key.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\TarvikTests"); // only when no other run's key is left
    }

    // Counts a failed open of whatever cause as absent, a refused access as well as a missing key.
    bool KeyExists() const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, m_Key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
};
} // namespace

TEST_F(RegistryFixture, WrittenValuesReadBackThroughTheToolkitAndTheKeyGoesWithItsDeletion)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, m_Key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring text = L"Gr\u00fc\u00dfe \u2013 caf\u00e9";
    const DWORD number = 0x12345678;
    // The size is in bytes and must include the terminating null: the 12 characters here give (12
    // + 1) * 2 = 26 bytes.
    EXPECT_EQ(RegSetValueExW(key, L"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number)),
              ERROR_SUCCESS);
    RegCloseKey(key);

    wchar_t read[64] = {};
    // In bytes, not characters. RegGetValueW makes sure that a string it returns is
    // null-terminated, so the buffer can become a std::wstring below.
    DWORD size = sizeof(read);
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, m_Key.c_str(), L"Text", RRF_RT_REG_SZ, nullptr, read, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(read), text);

    // The toolkit reads the same values by their full path.
    const juce::String path = "HKEY_CURRENT_USER\\" + juce::String(m_Key.c_str()) + "\\";
    EXPECT_EQ(juce::WindowsRegistry::getValue(path + "Text"), juce::String(text.c_str()));
    // The toolkit hands the number back as text, so it is parsed again before the comparison:
    // 0x12345678 is 305419896.
    EXPECT_EQ(juce::WindowsRegistry::getValue(path + "Number").getLargeIntValue(), 0x12345678);
    EXPECT_TRUE(juce::WindowsRegistry::valueExists(path + "Number"));

    juce::WindowsRegistry::deleteValue(path + "Number");
    EXPECT_FALSE(juce::WindowsRegistry::valueExists(path + "Number"));
    EXPECT_TRUE(juce::WindowsRegistry::valueExists(path + "Text"));

    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, m_Key.c_str()), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists());
    EXPECT_FALSE(juce::WindowsRegistry::valueExists(path + "Text"));
}

TEST(WindowsFiles, BytesAndANonAsciiNameSurviveARoundTrip)
{
    testsupport::TempFolder folder("tarvik-windows");
    std::string content = "line one\r\nline two\n";
    // Added as a single character, because a null inside a literal would end the text there. With
    // the mixed line ends and the bytes that are not UTF-8, it shows up a text-mode or
    // string-based copy.
    content += '\0';
    content += "\xff\xfe binary tail";
    const auto written = folder.WriteFile(u8"sub folder/d\u00e9j\u00e0 vu.txt", content);

    EXPECT_EQ(testsupport::TempFolder::ReadFile(written), content);
    // The toolkit sees the same file under the same name.
    const juce::File file(juce::String(juce::CharPointer_UTF8(written.u8string().c_str())));
    ASSERT_TRUE(file.existsAsFile()) << file.getFullPathName();
    juce::MemoryBlock block;
    ASSERT_TRUE(file.loadFileAsData(block));
    EXPECT_EQ(std::string(static_cast<const char*>(block.getData()), block.getSize()), content);

    // Written by the toolkit, read back by the standard library.
    const auto other = folder.Path() / "from-juce.bin";
    // The path goes over as UTF-8 explicitly, so that a temporary folder with a name beyond ASCII
    // reaches the toolkit unchanged.
    const juce::File otherFile(juce::String(juce::CharPointer_UTF8(other.u8string().c_str())));
    ASSERT_TRUE(otherFile.replaceWithData(content.data(), content.size()));
    EXPECT_EQ(testsupport::TempFolder::ReadFile(other), content);
}

TEST(WindowsMessageLoop, AToolkitTimerFiresOnTheMessageThread)
{
    testsupport::MessageLoop loop;
    struct CountingTimer : juce::Timer
    {
        std::atomic<int> ticks { 0 };
        std::atomic<bool> onMessageThread { true };
        void timerCallback() override
        {
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                onMessageThread = false;
            // Stopping inside the third callback keeps the count at 3, which the exact comparison
            // at the end relies on.
            if (++ticks == 3)
                stopTimer();
        }
    } timer;
    timer.startTimer(20);
    // The wait has to run the loop; a plain sleep on this thread would hold back the callbacks it
    // waits for.
    EXPECT_TRUE(loop.RunUntil([&] { return timer.ticks >= 3; }, 30000));
    EXPECT_TRUE(timer.onMessageThread);
    EXPECT_EQ(timer.ticks, 3);
}

TEST(WindowsPrivateFolder, EachCallMakesANewFolderNamedAfterThePrefix)
{
    testsupport::TempFolder parent("tarvik-windows");
    std::set<std::string> made;
    for (int i = 0; i < 3; ++i)
    {
        std::string created;
        ASSERT_TRUE(platform::CreatePrivateFolder(parent.Path().string(), "bundle-", created));
        const std::filesystem::path path = std::filesystem::u8path(created);
        EXPECT_TRUE(std::filesystem::is_directory(path)) << created;
        EXPECT_EQ(path.parent_path(), parent.Path());
        EXPECT_EQ(path.filename().string().rfind("bundle-", 0), 0u) << created;
        // Six characters follow the prefix, so the whole name is 7 + 6 = 13 long.
        EXPECT_EQ(path.filename().string().size(), std::string("bundle-").size() + 6);
        made.insert(created);
        // Its owner may write inside it.
        std::ofstream(path / "inside.txt") << "x";
        EXPECT_TRUE(std::filesystem::exists(path / "inside.txt"));
    }
    // The set drops duplicates, so three entries mean three different folders.
    EXPECT_EQ(made.size(), 3u);

    std::string created;
    // A missing parent is a failure; it is not created along the way.
    EXPECT_FALSE(platform::CreatePrivateFolder((parent.Path() / "missing").string(), "bundle-", created));
}

// The system's own adapter query answers (whatever adapters the host has), and the release is the real one.
TEST(WindowsSystem, TheAdapterQueryAnswersAndTheReleaseIsNamed)
{
    std::vector<platform::IPv4Interface> interfaces;
    EXPECT_TRUE(platform::FindIPv4Interfaces(interfaces, true));
    // The first octet decides: the whole 127.x.x.x range is loopback.
    for (const auto& itf : interfaces)
        EXPECT_NE(itf.address[0], 127) << itf.deviceName << ": loopback is never listed";
    EXPECT_EQ(platform::OperatingSystemDescription().rfind("Windows ", 0), 0u)
        << platform::OperatingSystemDescription();
}

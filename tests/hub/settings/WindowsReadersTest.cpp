// Built for Windows only: the readers against the system's registry and folders.
#include <gtest/gtest.h>

#include "content/KC_InstalledTool.h"
#include "hub/settings/HubFolders.h"

#include <windows.h>

#include <shlobj.h>

namespace
{
/** A key of the test's own under the root, with the installed tool's values set where given; removed at the
    end. */
class TestKey
{
public:
    TestKey(HKEY root, const wchar_t* path, const wchar_t* version) : m_Root(root)
    {
        // The process id keeps test programs that run at the same time from sharing, and deleting,
        // one key.
        m_Key = L"SOFTWARE\\TarvikTests\\HubReaders" + std::to_wstring(GetCurrentProcessId());
        HKEY key = nullptr;
        // Asks for the 64-bit view of the registry whatever the program's own width. Creating a
        // key under the local machine normally needs administrator rights; a refusal is kept in
        // m_bMade, which the test asserts.
        m_bMade =
            RegCreateKeyExW(root, m_Key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr)
            == ERROR_SUCCESS;
        // A null value is left out, which makes the "values missing" case. The size is in bytes
        // and includes the terminating null: "2.05.0030" has 9 characters, so (9 + 1) * 2 = 20.
        for (const auto& [name, value] : { std::pair { L"Tarvik", path }, std::pair { L"TarvikVersion", version } })
            if (m_bMade && value != nullptr)
                RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                               DWORD((wcslen(value) + 1) * sizeof(wchar_t)));
        if (key != nullptr)
            RegCloseKey(key);
    }
    // Runs also when a failed assertion leaves the test's scope early, so the key does not stay
    // behind.
    ~TestKey() { RegDeleteTreeW(m_Root, m_Key.c_str()); }

    bool IsMade() const { return m_bMade; }
    juce::String Name() const { return juce::String(m_Key.c_str()); }

private:
    HKEY m_Root;
    std::wstring m_Key;
    bool m_bMade = false;
};
} // namespace

// The setup program keeps the installed tool in the registry; the content cache's tool item and the hub's
// synchronisation read it from there.
TEST(WindowsReadersTest, TheInstalledToolComesFromTheRegistryAndAMissingValueIsEmpty)
{
    // Missing values, a relative path and a malformed version are all expected to come back as
    // empty strings, not as a failed read.
    const struct
    {
        const char* what;
        HKEY root;
        platform::RegistryRoot readRoot;
        const wchar_t *path, *version;
        bool makeKey;
        const char *expectedPath, *expectedVersion;
    } cases[] {
        { "machine-wide, as the setup program writes it", HKEY_LOCAL_MACHINE, platform::RegistryRoot::LocalMachine,
          L"C:\\Program Files\\Korvane\\Tarvik.exe", L"2.05.0030", true, "C:\\Program Files\\Korvane\\Tarvik.exe",
          "2.05.0030" },
        { "the user's", HKEY_CURRENT_USER, platform::RegistryRoot::CurrentUser, L"D:\\Tarvik.exe", L"2.05.0030", true,
          "D:\\Tarvik.exe", "2.05.0030" },
        { "the values missing", HKEY_CURRENT_USER, platform::RegistryRoot::CurrentUser, nullptr, nullptr, true, "",
          "" },
        { "the key missing", HKEY_CURRENT_USER, platform::RegistryRoot::CurrentUser, nullptr, nullptr, false, "", "" },
        { "a relative path, not a version", HKEY_CURRENT_USER, platform::RegistryRoot::CurrentUser, L"Tarvik.exe",
          L"2.05&x=1", true, "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        KC_InstalledTool installed;
        // Set beforehand so that a reader which leaves the field alone when there is no value
        // would be caught.
        installed.version = "stale";
        {
            TestKey key(c.root, c.path, c.version);
            ASSERT_TRUE(key.IsMade());
            if (c.makeKey)
                EXPECT_TRUE(KC_InstalledTool::ReadFromRegistry(c.readRoot, key.Name(), installed));
            else
            {
                // The key is made in this case too; the reader is sent to a name beside it that
                // does not exist. A missing key must still return true, as it only means that
                // nothing is installed.
                const auto name = key.Name() + "Missing";
                EXPECT_TRUE(KC_InstalledTool::ReadFromRegistry(c.readRoot, name, installed));
            }
        }
        EXPECT_EQ(installed.application.getFullPathName(), c.expectedPath);
        EXPECT_EQ(installed.version, c.expectedVersion);
    }
}

TEST(WindowsReadersTest, TheMakerFolderIsInTheRoamingApplicationData)
{
    wchar_t path[MAX_PATH] {};
    // Takes the roaming folder from the system itself, to compare with what HubFolders finds.
    // FALSE means the folder is not created if it is missing.
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE));
    const auto folders = HubFolders::FromApplicationData();
    ASSERT_TRUE(folders.IsUsable());
    EXPECT_EQ(folders.GetMakerFolder(), juce::File(juce::String(path)).getChildFile("Korvane"));
    EXPECT_EQ(folders.GetHubDataFolder(), folders.GetMakerFolder().getChildFile("Dovrel"));
}

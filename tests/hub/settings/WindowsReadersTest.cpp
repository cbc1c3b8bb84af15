// Built for Windows only: the readers against the system's registry and folders.
#include <gtest/gtest.h>

#include "hub/settings/HubFolders.h"
#include "hub/settings/InstalledToolVersion.h"

#include <windows.h>

#include <shlobj.h>

namespace
{
/** A key of the test's own under the root, with TarvikVersion set when a value is given; removed at the end. */
class TestKey
{
public:
    TestKey(HKEY root, const wchar_t* value) : m_Root(root)
    {
        m_Key = L"SOFTWARE\\TarvikTests\\HubReaders" + std::to_wstring(GetCurrentProcessId());
        HKEY key = nullptr;
        m_bMade =
            RegCreateKeyExW(root, m_Key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr)
            == ERROR_SUCCESS;
        if (m_bMade && value != nullptr)
            RegSetValueExW(key, L"TarvikVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           DWORD((wcslen(value) + 1) * sizeof(wchar_t)));
        if (key != nullptr)
            RegCloseKey(key);
    }
    ~TestKey() { RegDeleteTreeW(m_Root, m_Key.c_str()); }

    bool IsMade() const { return m_bMade; }
    juce::String Name() const { return juce::String(m_Key.c_str()); }

private:
    HKEY m_Root;
    std::wstring m_Key;
    bool m_bMade = false;
};
} // namespace

TEST(WindowsReadersTest, TheToolsVersionComesFromTheRegistryAndAMissingValueIsEmpty)
{
    const struct
    {
        const char* what;
        HKEY root;
        platform::RegistryRoot readRoot;
        const wchar_t* value;
        bool makeKey;
        const char* expected;
    } cases[] {
        { "machine-wide, as the setup program writes it", HKEY_LOCAL_MACHINE, platform::RegistryRoot::LocalMachine,
          L"2.05.0030", true, "2.05.0030" },
        { "the user's", HKEY_CURRENT_USER, platform::RegistryRoot::CurrentUser, L"2.05.0030", true, "2.05.0030" },
        { "the value missing", HKEY_CURRENT_USER, platform::RegistryRoot::CurrentUser, nullptr, true, "" },
        { "the key missing", HKEY_CURRENT_USER, platform::RegistryRoot::CurrentUser, nullptr, false, "" },
        { "not a version", HKEY_CURRENT_USER, platform::RegistryRoot::CurrentUser, L"2.05&x=1", true, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::String name;
        {
            TestKey key(c.root, c.value);
            ASSERT_TRUE(key.IsMade());
            name = key.Name();
            if (c.makeKey)
            {
                juce::String version = "stale";
                EXPECT_TRUE(InstalledToolVersion::ReadFromRegistry(c.readRoot, name, version));
                EXPECT_EQ(version, c.expected);
            }
        }
        if (! c.makeKey)
        {
            juce::String version = "stale";
            EXPECT_TRUE(InstalledToolVersion::ReadFromRegistry(c.readRoot, name, version));
            EXPECT_EQ(version, "");
        }
    }
}

TEST(WindowsReadersTest, TheMakerFolderIsInTheRoamingApplicationData)
{
    wchar_t path[MAX_PATH] {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE));
    const auto folders = HubFolders::FromApplicationData();
    ASSERT_TRUE(folders.IsUsable());
    EXPECT_EQ(folders.GetMakerFolder(), juce::File(juce::String(path)).getChildFile("Korvane"));
    EXPECT_EQ(folders.GetHubDataFolder(), folders.GetMakerFolder().getChildFile("Dovrel"));
}

#include "platform/InstallerTrust.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

// The shell's own answer is asked independently of the token check.
TEST(InstallerTrustTest, TheAdministratorAnswerAgreesWithTheShells)
{
    EXPECT_EQ(platform::RunsAsAdministrator(), IsUserAnAdmin() != FALSE);
}

TEST(InstallerTrustTest, AnUnsignedOrMissingFileCarriesNoMakerSignature)
{
    testsupport::TempFolder folder("installer-trust");
    // A program of ours as built here carries no signature; nor does a plain file or one that is not there.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    char selfUtf8[4 * MAX_PATH] = {};
    WideCharToMultiByte(CP_UTF8, 0, self, -1, selfUtf8, sizeof(selfUtf8), nullptr, nullptr);
    EXPECT_FALSE(platform::CarriesMakerSignature(selfUtf8));
    EXPECT_FALSE(platform::CarriesMakerSignature(folder.WriteFile("setup.exe", "MZ not really").string()));
    EXPECT_FALSE(platform::CarriesMakerSignature((folder / "missing.exe").string()));
    EXPECT_FALSE(platform::CarriesMakerSignature(""));
}

// The programs' manifests as Windows reads them when it starts them: the setup program asks for administrator
// rights, so everything it installs is written with them; the hub, started at every log-on, does not.
#include <gtest/gtest.h>

#include <string>
#include <windows.h>

namespace
{
/** The manifest resource of a program, as text; empty when it has none. */
std::string ManifestOf(const char* path)
{
    const HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    EXPECT_NE(module, nullptr) << path << ": error " << GetLastError();
    if (module == nullptr)
        return {};
    std::string text;
    if (const HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)))
        if (const HGLOBAL loaded = LoadResource(module, resource))
            text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, resource));
    FreeLibrary(module);
    return text;
}

const char* const kAdministrator = "level=\"requireAdministrator\"";
} // namespace

TEST(ProgramManifest, TheSetupProgramAsksForAdministratorRightsAndTheHubDoesNot)
{
    const std::string setup = ManifestOf(LUDRIN_PATH);
    EXPECT_NE(setup.find(kAdministrator), std::string::npos) << setup;
    EXPECT_EQ(ManifestOf(DOVREL_PATH).find(kAdministrator), std::string::npos);
}

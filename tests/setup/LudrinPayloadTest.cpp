// The setup program as built: the payload inside Ludrin.exe names exactly the files its install list copies, each
// once, each present as a resource, and the programs it carries are this build's own.
#include "setup/installer/InstallManifest.h"
#include "tests/setup/LudrinImage.h"

#include <gtest/gtest.h>

namespace
{
juce::StringArray Sorted(juce::StringArray names)
{
    names.sort(false);
    return names;
}

TEST(LudrinPayloadTest, TheEmbeddedNamesAreTheInstallListsFiles)
{
    InstallManifest manifest;
    manifest.Parse({ "C:\\Program Files", "C:\\Users\\u\\AppData\\Roaming", "C:\\ProgramData\\Start Menu\\Programs" });
    juce::StringArray listed, embedded;
    for (const auto& entry : manifest.GetFileList())
        listed.add(InstallManifest::StripBrackets(entry));
    for (size_t i = 0; i < g_EmbeddedPayloadCount; ++i)
        embedded.add(g_EmbeddedPayload[i].name);

    ASSERT_FALSE(listed.isEmpty());
    EXPECT_EQ(Sorted(embedded).joinIntoString("\n"), Sorted(listed).joinIntoString("\n"));
    // A name twice would install one of two different files.
    auto unique = embedded;
    unique.removeDuplicates(false);
    EXPECT_EQ(unique.size(), embedded.size());
}

TEST(LudrinPayloadTest, EachFileIsInTheProgramAndItsProgramsAreThisBuilds)
{
    const LudrinImage ludrin(LudrinImage::BuildFile(LUDRIN_PROGRAM));
    ASSERT_TRUE(ludrin.IsLoaded()) << LudrinImage::BuildFile(LUDRIN_PROGRAM).getFullPathName();
    for (size_t i = 0; i < g_EmbeddedPayloadCount; ++i)
        EXPECT_GT(ludrin.Bytes(g_EmbeddedPayload[i]).getSize(), 0u) << g_EmbeddedPayload[i].name;

    struct Program
    {
        const char* name;
        const char* built;
    };
    for (const auto& program : { Program { "Tarvik.exe", TARVIK_PROGRAM }, Program { "Dovrel.exe", DOVREL_PROGRAM } })
    {
        const auto* entry = LudrinImage::Find(program.name);
        ASSERT_NE(entry, nullptr) << program.name;
        const auto built = FileBytes(LudrinImage::BuildFile(program.built));
        ASSERT_GT(built.getSize(), 0u) << program.built;
        EXPECT_TRUE(ludrin.Bytes(*entry) == built) << program.name << " is not the build's " << program.built;
    }
}
} // namespace

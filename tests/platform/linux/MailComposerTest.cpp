/*
 * Checks how ComposeMail starts the mail program by putting a fake xdg-email script alone on PATH
 * and reading back the arguments it received. The script writes them to a record file, which
 * SplitAtZeros turns back into a list for comparison. PATH has to be replaced before ComposeMail
 * is called. The second test leaves PATH without a mail program and expects false.
 */
#include "platform/MailComposer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** PATH pointed at one folder for the test's life. */
class ScopedPath
{
public:
    explicit ScopedPath(const std::string& path)
    {
        if (const char* old = std::getenv("PATH"))
            m_Old = old;
        ::setenv("PATH", path.c_str(), 1);
    }
    ~ScopedPath() { ::setenv("PATH", m_Old.c_str(), 1); }

private:
    std::string m_Old;
};

// Each zero byte ends a part, so "a\0\0b\0" gives "a", "" and "b". Bytes after the last zero are
// dropped.
std::vector<std::string> SplitAtZeros(const std::string& bytes)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0')
        {
            parts.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}
} // namespace

TEST(MailComposerTest, EveryTextReachesTheMailProgramAsOneArgument)
{
    testsupport::TempFolder folder("mail");
    const auto record = folder / "arguments";
    const auto injected = folder / "injected";
    // The script writes to a .part file and renames it, so the record appears only when complete.
    // It calls mv by its full path because PATH holds nothing but the fake program's folder.
    const auto program = folder.WriteFile(
        "bin/xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + record.string()
                             + ".part'\n/bin/mv '" + record.string() + ".part' '" + record.string() + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ScopedPath path((folder / "bin").string());

    // Passed through a shell, the $(touch ...) part would create the injected file, whose absence
    // is checked at the end.
    const std::string body = "He said \"hi\" 'there'\r\n$(touch " + injected.string() + ") `id` ; | &\r\nend";
    ASSERT_TRUE(platform::ComposeMail("help@example.org", "Subject -x", body, { "/tmp/a b.zip", "-n.zip" }));
    // Only a bound that catches a hang.
    for (int i = 0; i < 500 && ! std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::exists(record));
    const std::vector<std::string> expected { "--utf8",   "--subject",    "Subject -x", "--body", body,
                                              "--attach", "/tmp/a b.zip", "--attach",   "-n.zip", "help@example.org" };
    EXPECT_EQ(SplitAtZeros(testsupport::TempFolder::ReadFile(record)), expected);
    EXPECT_FALSE(std::filesystem::exists(injected));
}

TEST(MailComposerTest, WithoutAMailProgramNothingStarts)
{
    testsupport::TempFolder folder("mail");
    std::filesystem::create_directories(folder / "bin");
    ScopedPath path((folder / "bin").string());
    EXPECT_FALSE(platform::ComposeMail("help@example.org", "s", "b", {}));
}

/*
 * Reads the sources directly inside the network folder as text and fails for each quoted include
 * that names a folder outside the allowed list.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace
{
// network/ sits on protocol/, foundation/, document/ (and the models and platform/ below them), never on the
// widgets or on anything above it.
TEST(NetworkDependencies, NetworkIncludesOnlyTheLayersBelowIt)
{
    const char* root = std::getenv("TARVIK_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const std::filesystem::path folder = std::filesystem::path(root) / "network";
    // Matches quoted includes with a folder in the path; a plain "x.h" or an include in angle
    // brackets is skipped.
    const std::regex include(R"(^\s*#\s*include\s*"([^/"]+(/[^/"]+)?)/)");
    const std::string allowed[] = { "network",  "protocol",     "foundation",   "content",
                                    "document", "model/native", "model/config", "platform" };

    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const auto extension = entry.path().extension();
        if (extension != ".h" && extension != ".cpp")
            continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
        {
            std::smatch match;
            if (! std::regex_search(line, match, include))
                continue;
            const std::string path = line.substr(line.find('"') + 1);
            bool ok = false;
            // The added slash makes the prefix end at a folder name, so "content" does not admit
            // "contents/x.h", and "model/config" does not admit the rest of model/.
            for (const auto& layer : allowed)
                ok = ok || path.rfind(layer + "/", 0) == 0;
            EXPECT_TRUE(ok) << entry.path().filename() << ":" << number << ": " << line;
        }
    }
    // Without this, a folder with no sources would pass unnoticed.
    EXPECT_GT(files, 0);
}
} // namespace

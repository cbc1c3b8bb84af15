#pragma once

// The lines a real Tarvik wrote to its day log under a test's HOME, for tests that run the program itself.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tooltest
{
/** The tool's log lines so far ("time;level;source;event;details"), the per-device logs left out. */
inline std::vector<std::string> ReadToolLog(const std::filesystem::path& home)
{
    std::vector<std::string> lines;
    const auto folder = home / ".config/Korvane/Tarvik/Log";
    if (! std::filesystem::exists(folder))
        return lines;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() == ".devlog")
            continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    return lines;
}
} // namespace tooltest

#pragma once

#include <filesystem>
#include <string>

namespace testsupport
{
/** A fresh folder under the system's temporary folder, deleted with everything in it when this object goes. */
class TempFolder
{
public:
    explicit TempFolder(const std::string& prefix = "tarvik-test");
    ~TempFolder();

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }
    std::filesystem::path operator/(const std::string& name) const { return m_Path / name; }

    /** Writes a file below the folder (creating sub-folders) and returns its path. */
    std::filesystem::path WriteFile(const std::string& relativePath, const std::string& content) const;
    static std::string ReadFile(const std::filesystem::path& path);

private:
    std::filesystem::path m_Path;
};
} // namespace testsupport

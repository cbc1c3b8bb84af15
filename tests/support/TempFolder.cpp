/*
 * Gives a test a randomly named folder that lives as long as its TempFolder object, with helpers
 * to write and read whole files in binary mode, so bytes are not translated. The constructor
 * either owns a new folder or throws.
 */
#include "tests/support/TempFolder.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace testsupport
{
TempFolder::TempFolder(const std::string& prefix)
{
    // Creating the folder is the claim on its name: a name that exists already is drawn again.
    static const char s_Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // The array's size counts its closing NUL: 63 - 2 = 61 is the index of the last of 62
    // characters.
    std::uniform_int_distribution<int> letter(0, static_cast<int>(sizeof(s_Letters)) - 2);
    const auto parent = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string name = prefix + "-";
        for (int i = 0; i < 6; ++i)
            name += s_Letters[letter(random)];
        std::error_code error;
        if (std::filesystem::create_directory(parent / name, error))
        {
            m_Path = parent / name;
            // Only the user's own, as the tests' files may be.
            std::filesystem::permissions(m_Path, std::filesystem::perms::owner_all, error);
            return;
        }
        // An existing folder gives false without an error and an existing file gives file_exists;
        // both draw again. Other errors would only repeat.
        if (error && error != std::errc::file_exists)
            break;
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps a failed deletion from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
}

std::filesystem::path TempFolder::WriteFile(const std::string& relativePath, const std::string& content) const
{
    // The path must be relative: joining an absolute one would drop m_Path.
    const auto path = m_Path / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return path;
}

std::string TempFolder::ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}
} // namespace testsupport

// The application-data folder follows the environment as the desktop sets it.
#include "platform/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
/** Sets (or, given nothing, removes) a variable for the test's time. */
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const char* value) : m_Name(name)
    {
        if (const char* previous = std::getenv(name))
            m_Previous = previous;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (m_Previous.has_value())
            ::setenv(m_Name, m_Previous->c_str(), 1);
        else
            ::unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::optional<std::string> m_Previous;
};
} // namespace

TEST(UserFoldersTest, ApplicationDataFollowsTheConfigurationHome)
{
    struct Case
    {
        const char* name;
        const char* configHome; // nullptr: not set
        std::string expected;
    };
    const Case cases[] = {
        { "set", "/srv/users/ann/settings", "/srv/users/ann/settings" },
        { "not set", nullptr, "/home/ann/.config" },
        { "empty", "", "/home/ann/.config" },
        // A relative value would make the folder depend on the working folder.
        { "relative", "settings", "/home/ann/.config" },
    };
    const ScopedVariable home("HOME", "/home/ann");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ScopedVariable configHome("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(platform::UserApplicationDataFolder(), c.expected);
    }
}

/*
 * Checks how switching the user management type creates or removes wireless users, and how a
 * user's password hash affects its identity. The switch goes through SetUserManagementType, which
 * edits the user list and, when strict management ends, also clears the names from roles and front
 * settings. The recording document supplies the modification count and the log of calls that prove
 * it.
 */
#include "tests/model/config/ConfigTestSupport.h"

using configtest::RecordingDocument;

TEST(KWLANConfig, StrictManagementMakesTheFirstUser)
{
    RecordingDocument document;
    auto& config = document.kwlan;

    config.SetUserManagementType(KKWLANConfig::UserManagementStrict);
    EXPECT_EQ(config.m_Users.GetCount(), 1);
    const int modified = document.modifiedCount;

    // Setting the type it already has must do nothing; a second user or another mark would show
    // that the setup ran again.
    config.SetUserManagementType(KKWLANConfig::UserManagementStrict); // no change at all
    EXPECT_EQ(config.m_Users.GetCount(), 1);
    EXPECT_EQ(document.modifiedCount, modified);
}

TEST(KWLANConfig, LeavingStrictManagementRemovesEveryUser)
{
    RecordingDocument document;
    auto& config = document.kwlan;
    // Writes the field directly, because the setter would add a first user and the list would then
    // hold four instead of three.
    config.m_UserManagementType = KKWLANConfig::UserManagementStrict;
    for (auto name : { "ann", "bob", "carl" })
        config.m_Users.Add(new KKWLANUser(&document, name));
    auto role = new KRole(&document, DeviceType_KWLAN, "APP Role");
    // "dora" is no user of the configuration, so her entry must survive the removal of the others.
    role->m_KWLANUsers = { "bob", "ann", "carl", "dora" };
    document.rolesKwlan.Add(role);
    auto front = new KIOSettingsFront(&document, DeviceType_KWLAN, "APP IO Setting");
    front->m_KWLANUsers = { "carl" };
    document.frontKwlan.Add(front);
    document.takeCalls();
    const int modified = document.modifiedCount;

    config.SetUserManagementType(KKWLANConfig::UserManagementNone);

    EXPECT_EQ(config.m_Users.GetCount(), 0);
    EXPECT_EQ(role->m_KWLANUsers, juce::StringArray("dora"));
    EXPECT_TRUE(front->m_KWLANUsers.isEmpty());
    // Users go one at a time in list order, each with its reference clean-up before the list's own
    // "delete". No "ask" appears, so the removal is forced, and no "clear" either.
    EXPECT_EQ(document.takeCalls(), (std::vector<juce::String> { "deleted 38 ann", "delete", "deleted 38 bob", "delete",
                                                                 "deleted 38 carl", "delete" }));
    EXPECT_GT(document.modifiedCount, modified);
}

TEST(KWLANUser, ComparisonAndHashFollowThePassword)
{
    KKWLANUser a(nullptr, "ann"), b(nullptr, "ann");
    a.Set(KKWLANUser::ValuePasswordHash, "00ff");
    b.Set(KKWLANUser::ValuePasswordHash, "00ff");
    EXPECT_TRUE(a.Compare(&b));
    EXPECT_EQ(a.GetHash(), b.GetHash());
    // A single changed character in the password value must show in both the comparison and the
    // hash, although the names are equal.
    b.Set(KKWLANUser::ValuePasswordHash, "00fe");
    EXPECT_FALSE(a.Compare(&b));
    EXPECT_NE(a.GetHash(), b.GetHash());
    EXPECT_EQ(b.GetPasswordHash(), "00fe");
}

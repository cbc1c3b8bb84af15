/*
 * Converts the wireless-client configuration to and from JSON and turns lists of user names into
 * pointers to users. The configuration owns its users, so the pointers handed out hold only while
 * the users stay in its list. Names may repeat in that list: one lookup takes a single user for
 * each name, the other takes them all.
 */
#include "model/native/DM_KWLANConfig.h"

#include "model/native/DM_NameIndex.h"
#include "model/native/DM_Write.h"

using namespace DM_Write;

void DM_KWLANConfig::reset()
{
    usingKWLAN = false;
    userManagement = DM_KUM_None;
    // Destroys the users, so pointers to them held elsewhere must be dropped or rebuilt.
    users.clear();
}

void DM_KWLANConfig::writeTo(Value& object, Allocator& allocator) const
{
    put(object, DMT_usKWLAN, usingKWLAN, allocator);
    putEnum(object, DMT_usrMngt, userManagement, DM_H::s_KWLANUserManagementTypeStrings, allocator);

    auto& array = putArray(object, DMT_users, allocator);
    for (const auto& user : users)
    {
        auto& element = pushObject(array, allocator);
        put(element, DMT_name, user->name, allocator);
        put(element, DMT_pwHsh, user->passwordHash, allocator);
    }
}

void DM_KWLANConfig::readFrom(const Value& object)
{
    DM_H::__jget(object, DMT_usKWLAN, usingKWLAN);
    userManagement =
        (DM_KWLANUserManagementType) DM_H::readEnum(object, DMT_usrMngt, DM_H::s_KWLANUserManagementTypeStrings);

    const auto& array = DM_H::jget(object, DMT_users);
    if (! array.IsArray())
        return;

    // Every element is a user, whatever it holds.
    for (const auto& element : array.GetArray())
    {
        auto user = std::make_unique<DM_KWLANUser>();
        DM_H::__jget(element, DMT_name, user->name);
        DM_H::__jget(element, DMT_pwHsh, user->passwordHash);
        // Appends to the list, so reading twice without reset() in between would hold the users
        // twice.
        users.push_back(std::move(user));
    }
}

void _Fill_DM_KWLANUsers(std::vector<const DM_KWLANUser*>& out, const DM_KWLANUserList& users,
                         const std::vector<std::string>& names)
{
    out.clear();
    if (auto* index = DM_NameIndex::covering(users))
    {
        for (const auto& name : names)
            if (auto* user = index->user(name))
                out.push_back(user);
        return;
    }

    for (const auto& name : names)
    {
        for (const auto& user : users)
        {
            if (user != nullptr && user->name == name)
            {
                out.push_back(user.get());
                // The first match ends the scan: with users A, B, A and names A, C, A the result
                // is the first A twice, and C is dropped.
                break;
            }
        }
    }
}

void _Append_DM_KWLANUsersNamed(std::vector<const DM_KWLANUser*>& out, const DM_KWLANUserList& users,
                                const std::vector<std::string>& names)
{
    if (auto* index = DM_NameIndex::covering(users))
    {
        for (const auto& name : names)
        {
            const auto& named = index->usersNamed(name);
            out.insert(out.end(), named.begin(), named.end());
        }
        return;
    }

    // No break here, and out is not cleared: users A, B, A with the single name A add both A
    // users.
    for (const auto& name : names)
        for (const auto& user : users)
            if (user != nullptr && user->name == name)
                out.push_back(user.get());
}

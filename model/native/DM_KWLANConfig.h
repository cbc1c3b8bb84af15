#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/native/DM_H.h"

/** One user of the wireless clients; the password hash is an opaque text. */
struct DM_KWLANUser
{
    std::string name;
    std::string passwordHash;
};

using DM_KWLANUserList = std::vector<std::unique_ptr<DM_KWLANUser>>;

/**
    The system-wide wireless-client configuration ("KWLANCfg"): whether wireless
    clients are used, how users are managed, and the users. Held by value in the
    root document; wireless roles and I/O settings point at its users.
*/
class DM_KWLANConfig
{
public:
    DM_KWLANConfig() = default;
    virtual ~DM_KWLANConfig() = default;

    /** Not in use, no user management, no users. */
    void reset();

    /** Fills the "KWLANCfg" object: "usKWLAN", "usrMngt", "users". */
    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;

    /** Reads a "KWLANCfg" object into a configuration that was reset before. */
    void readFrom(const DM_H::Value& object);

    bool usingKWLAN = false;
    DM_KWLANUserManagementType userManagement = DM_KUM_None;
    DM_KWLANUserList users;

    DM_KWLANConfig(const DM_KWLANConfig&) = delete;
    DM_KWLANConfig& operator=(const DM_KWLANConfig&) = delete;
};

/** Fills out with the users that the names denote, in the order of the names;
    unknown names are dropped, repeated names repeat the user. */
void _Fill_DM_KWLANUsers(std::vector<const DM_KWLANUser*>& out, const DM_KWLANUserList& users,
                         const std::vector<std::string>& names);

/** Appends, for each name in order, every user of the list with that name (in list order). */
void _Append_DM_KWLANUsersNamed(std::vector<const DM_KWLANUser*>& out, const DM_KWLANUserList& users,
                                const std::vector<std::string>& names);

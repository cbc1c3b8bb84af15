#pragma once

#include "model/config/DataList.h"
#include "model/config/KKWLANUser.h"

/**
    The document's wireless-client configuration: whether the wireless client is used, how users log in
    (freely, or strictly as one of the users with a password) and the users. A plain member of the
    document. Message thread only.
*/
class KKWLANConfig
{
public:
    enum UserManagementType
    {
        UserManagementNone = 0,
        UserManagementStrict = 1
    };

    explicit KKWLANConfig(KConfigDocument* document) : m_pDocument(document), m_Users(document) {}

    /** Switching to strict management makes a first user when there is none; any other type removes
        every user, each reported as deleted. Nothing happens when the type does not change. */
    void SetUserManagementType(int userManagementType);

    KConfigDocument* m_pDocument;
    bool m_UsingKWLAN = false;
    int m_UserManagementType = UserManagementNone;
    DataList<KKWLANUser> m_Users;

private:
    JUCE_DECLARE_NON_COPYABLE(KKWLANConfig)
};

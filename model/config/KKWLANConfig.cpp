#include "model/config/KKWLANConfig.h"

void KKWLANConfig::SetUserManagementType(int userManagementType)
{
    if (userManagementType == m_UserManagementType)
        return;

    m_UserManagementType = userManagementType;

    if (userManagementType == UserManagementStrict)
    {
        if (m_Users.GetCount() == 0 && m_pDocument != nullptr)
            m_pDocument->AddNewAsset(DT_WirelessUser);
    }
    else if (m_Users.GetOwner() != nullptr)
    {
        // A forced delete of the front user is exactly "remove it, then report it": roles drop it too.
        while (m_Users.GetCount() > 0)
        {
            const int before = m_Users.GetCount();
            m_Users.Delete(m_Users.GetItem(0)->GetInternalName(), true);
            if (m_Users.GetCount() >= before)
                break;
        }
    }
    else
    {
        m_Users.Clear();
    }

    if (m_pDocument != nullptr)
        m_pDocument->SetModifiedFlag(true);
}

/*
 * Keeps a wireless user's password hash as a value of the base item, so hashing and comparison run
 * over the value collection and also cover values added later.
 */
#include "model/config/KKWLANUser.h"

#include "foundation/KV_String.h"
#include "model/config/KHash.h"

KKWLANUser::KKWLANUser(KConfigDocument* document, const juce::String& internalName)
    : KDataListBaseItem(document, DT_WirelessUser, internalName)
{
    AddValue(new KV_String(ValuePasswordHash));
}

juce::String KKWLANUser::GetPasswordHash() const
{
    return static_cast<KV_String*>(GetValue(ValuePasswordHash))->m_sText;
}

juce::uint32 KKWLANUser::GetHash()
{
    return KHash().AddText(m_InternalName).AddRaw(KHash::ValueCollection(*this)).Get();
}

bool KKWLANUser::CompareDLBICustomContent(KDataListBaseItem* other)
{
    // With equal counts and unique ids, checking this side's ids also rules out extra values on
    // the other.
    if (other == nullptr || other->GetValues().size() != GetValues().size())
        return false;
    for (auto* value : GetValues())
    {
        auto* theirs = other->GetValue(value->m_iID);
        if (theirs == nullptr || ! value->Compare(theirs))
            return false;
    }
    return true;
}

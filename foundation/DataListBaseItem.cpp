/*
 * Holds the identity of a list item and its default reactions; a rename is passed through the
 * document before the item itself changes.
 */
#include "foundation/DataListBaseItem.h"

#include "foundation/BaseSystem.h"

DataListBaseItem::DataListBaseItem(BaseSystem* system, int itemType, const juce::String& internalName)
    : m_pSystem(system), m_ItemType(itemType), m_InternalName(internalName)
{
}

void DataListBaseItem::SetInternalName(BaseSystem* system, const juce::String& newName)
{
    if (system == nullptr)
        return;
    // The others first: they look for the old name.
    system->ChangeInternalName(m_ItemType, m_InternalName, newName);
    // The call above receives m_InternalName by reference, so assigning earlier would pass the new
    // name as the old one.
    m_InternalName = newName;
    system->SetModifiedFlag(true);
}

void DataListBaseItem::ChangeInternalName(int, const juce::String&, const juce::String&) {}

void DataListBaseItem::ChangeControlOutputType(const juce::String&) {}

bool DataListBaseItem::ShowDot()
{
    return false;
}

bool DataListBaseItem::Compare(DataListBaseItem* other)
{
    // Content and owning document are not compared; null gives false.
    return other != nullptr && other->m_ItemType == m_ItemType && other->m_InternalName == m_InternalName;
}

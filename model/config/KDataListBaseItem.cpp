/*
 * Compares the shared identity before the kind's own content, and forwards value changes to the
 * document as its modified flag.
 */
#include "model/config/KDataListBaseItem.h"

bool KDataListBaseItem::Compare(DataListBaseItem* other)
{
    if (! DataListBaseItem::Compare(other))
        return false;

    if (auto* item = dynamic_cast<KDataListBaseItem*>(other))
        return CompareDLBICustomContent(item);
    return true;
}

void KDataListBaseItem::OnValueCollectionModified(KV_Base*)
{
    _MarkModified();
}

void KDataListBaseItem::_MarkModified()
{
    // Null once the item is detached.
    if (auto* document = GetDocument())
        document->SetModifiedFlag(true);
}

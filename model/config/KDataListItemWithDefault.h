#pragma once

#include "model/config/KDataListBaseItem.h"

/**
    Base of the item kinds of which each device type's list has one default item (roles, front and
    back I/O settings). The document sets the flag; the lists show it as a dot.
*/
class KDataListItemWithDefault : public KDataListBaseItem
{
public:
    bool ShowDot() override { return m_IsDefault; }

    bool IsDefault() const noexcept { return m_IsDefault; }

    /** Sets the flag directly: the document's default rule signals no modification of its own. */
    void SetDefault(bool isDefault) noexcept { m_IsDefault = isDefault; }

protected:
    using KDataListBaseItem::KDataListBaseItem;

    bool m_IsDefault = false;
};

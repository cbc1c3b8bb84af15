#pragma once

#include <cstdint>

class KV_Collection;

/**
    An editable value of a configuration item, addressed by a numeric id that is
    unique within the item's KV_Collection. The collection owns its values.

    Message thread only.
*/
class KV_Base
{
public:
    /** The kinds of value; the number is what m_iType holds. */
    enum Type
    {
        KV_TYPE_INT = 0,
        KV_TYPE_SDP = 1,
        KV_TYPE_STRING = 2
    };

    KV_Base(int type, int id) : m_iType(type), m_iID(id) {}
    virtual ~KV_Base() = default;

    /** True when the other value is of the same kind and holds the same value. */
    virtual bool Compare(KV_Base* other) = 0;

    /** A 32-bit hash of the kind and value, used to detect changes of an item. */
    virtual uint32_t GetValueHash() = 0;

    /** True when the value is acceptable for the item (in range, not empty). */
    virtual bool IsValid() = 0;

    KV_Collection* m_pOwner = nullptr; ///< set by KV_Collection::AddValue
    int m_iType;
    int m_iID;

protected:
    /** Mixes a value's own hash with its kind. */
    uint32_t _CombineHash(uint32_t valueHash) const
    {
        const auto seed = (uint32_t) m_iType;
        return seed ^ (valueHash + 0x9E3779B9u + (seed << 6) + (seed >> 2));
    }

    KV_Base(const KV_Base&) = delete;
    KV_Base& operator=(const KV_Base&) = delete;
};

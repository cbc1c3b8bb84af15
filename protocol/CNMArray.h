/*
 * Wraps std::vector in three containers that differ in how they hold their elements: plain values,
 * objects deleted together with their slot, and counted objects shared between threads. Indices
 * are int; the value array uses them unchecked, while the other two answer an out-of-range read
 * with null. The shared array takes its lock for one call at a time, so a loop over it may see
 * elements come and go between steps. Code that needs several steps as one holds getLock() and
 * works on the raw storage.
 */
#pragma once

#include "protocol/CNMCriticalSection.h"
#include "protocol/CNMReferenceCountedObject.h"

#include <memory>
#include <vector>

namespace CNM
{

/** A growable array of values. Not synchronised. */
template <class ElementType>
class Array
{
public:
    int size() const noexcept { return (int) m_Items.size(); }
    bool isEmpty() const noexcept { return m_Items.empty(); }
    void add(const ElementType& e) { m_Items.push_back(e); }
    // The index may run from 0 to size(), where size() appends; it is not checked.
    void insert(int index, const ElementType& e) { m_Items.insert(m_Items.begin() + index, e); }
    void remove(int index) { m_Items.erase(m_Items.begin() + index); }
    void clear() { m_Items.clear(); }
    ElementType& getReference(int index) { return m_Items[(size_t) index]; }
    const ElementType& getReference(int index) const { return m_Items[(size_t) index]; }
    ElementType& operator[](int index) { return m_Items[(size_t) index]; }
    const ElementType& operator[](int index) const { return m_Items[(size_t) index]; }
    ElementType* begin() noexcept { return m_Items.data(); }
    ElementType* end() noexcept { return m_Items.data() + m_Items.size(); }
    const ElementType* begin() const noexcept { return m_Items.data(); }
    const ElementType* end() const noexcept { return m_Items.data() + m_Items.size(); }
    std::vector<ElementType>& getStorage() noexcept { return m_Items; }

private:
    std::vector<ElementType> m_Items;
};

/** An array of owned objects: removing an element, clearing or destroying the array deletes it. */
template <class ObjectType>
class OwnedArray
{
public:
    int size() const noexcept { return (int) m_Items.size(); }
    bool isEmpty() const noexcept { return m_Items.empty(); }
    // Takes ownership and returns the same pointer, which stays usable until the element is
    // removed.
    ObjectType* add(ObjectType* object)
    {
        m_Items.emplace_back(object);
        return object;
    }
    ObjectType* operator[](int index) const noexcept
    {
        return (index >= 0 && index < size()) ? m_Items[(size_t) index].get() : nullptr;
    }
    // Unlike operator[], this does not check the index.
    void remove(int index) { m_Items.erase(m_Items.begin() + index); }
    void clear() { m_Items.clear(); }

private:
    std::vector<std::unique_ptr<ObjectType>> m_Items;
};

/** An array of reference-counted objects guarded by its own lock.
    Every access takes the lock; elements are handed out as counted pointers. */
template <class ObjectType>
class ReferenceCountedArray
{
public:
    using Ptr = ReferenceCountedObjectPointer<ObjectType>;

    ReferenceCountedArray() = default;
    ReferenceCountedArray(const ReferenceCountedArray&) = delete;
    ReferenceCountedArray& operator=(const ReferenceCountedArray&) = delete;

    int size() const
    {
        ScopedLock l(m_Lock);
        return (int) m_Items.size();
    }
    Ptr operator[](int index) const
    {
        ScopedLock l(m_Lock);
        // The counted copy is made before the lock goes, so another thread's remove cannot free
        // the object in between.
        return (index >= 0 && index < (int) m_Items.size()) ? m_Items[(size_t) index] : Ptr();
    }
    void add(ObjectType* object)
    {
        ScopedLock l(m_Lock);
        m_Items.emplace_back(object);
    }
    void insert(int index, ObjectType* object)
    {
        ScopedLock l(m_Lock);
        // An index outside the array appends: with three elements, -1 and 7 both become 3.
        if (index < 0 || index > (int) m_Items.size())
            index = (int) m_Items.size();
        m_Items.emplace(m_Items.begin() + index, object);
    }
    void remove(int index)
    {
        Ptr released; // released after the lock, so a destructor never runs under it
        {
            ScopedLock l(m_Lock);
            if (index < 0 || index >= (int) m_Items.size())
                return;
            released = std::move(m_Items[(size_t) index]);
            m_Items.erase(m_Items.begin() + index);
            _ReleaseRoomWhenEmpty();
        }
    }
    // Compares addresses and removes the first match only; false when the object is not in the
    // array.
    bool removeObject(const ObjectType* object)
    {
        Ptr released;
        {
            ScopedLock l(m_Lock);
            for (size_t i = 0; i < m_Items.size(); ++i)
                if (m_Items[i].get() == object)
                {
                    // The return below leaves the locked block first and destroys released
                    // afterwards, so the last reference is dropped without the lock.
                    released = std::move(m_Items[i]);
                    m_Items.erase(m_Items.begin() + (long) i);
                    _ReleaseRoomWhenEmpty();
                    return true;
                }
        }
        return false;
    }
    void clear()
    {
        std::vector<Ptr> released;
        {
            ScopedLock l(m_Lock);
            // The swap keeps the time under the lock short whatever the size; the elements are let
            // go when released leaves the function.
            released.swap(m_Items);
        }
    }
    const CriticalSection& getLock() const noexcept { return m_Lock; }

    /** Direct access for callers that hold getLock(). */
    std::vector<Ptr>& getStorageLocked() noexcept { return m_Items; }
    const std::vector<Ptr>& getStorageLocked() const noexcept { return m_Items; }

private:
    // Once the last element has gone, so does the room a burst of them left behind. Caller holds m_Lock.
    void _ReleaseRoomWhenEmpty()
    {
        // Only an empty array gives up room: one that falls from 1000 elements to 1 keeps its
        // capacity.
        if (m_Items.empty())
            m_Items.shrink_to_fit();
    }

    CriticalSection m_Lock;
    std::vector<Ptr> m_Items;
};

} // namespace CNM

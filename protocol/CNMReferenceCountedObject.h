/*
 * Implements an intrusive reference count: the object carries its own counter and the smart
 * pointer moves it. Constructing or copying a pointer adds one, destroying or reassigning it takes
 * one away, and moving hands the reference over with the count unchanged. Since the count lives in
 * the object, a raw pointer can be wrapped again at a later point without creating a second
 * counter.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace CNM
{

/** Base of every shared engine object. The count starts at 0; the pointer that brings it
    from 1 to 0 deletes the object. Counts are atomic, so any thread may take or release. */
class ReferenceCountedObject
{
public:
    ReferenceCountedObject() = default;
    virtual ~ReferenceCountedObject() = default;

    ReferenceCountedObject(const ReferenceCountedObject&) = delete;
    ReferenceCountedObject& operator=(const ReferenceCountedObject&) = delete;

    // Relaxed order is enough, as taking a reference publishes no data. The caller must already
    // have something that keeps the object alive.
    void incReferenceCount() const noexcept { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void decReferenceCount() const noexcept
    {
        // fetch_sub returns the value before the subtraction, so 1 means this was the last
        // reference. The acquire-release order makes writes by other former holders visible before
        // the destructor runs.
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int64_t getReferenceCount() const noexcept { return m_RefCount.load(); }

private:
    mutable std::atomic<int64_t> m_RefCount { 0 };
};

/** Holds one reference to a ReferenceCountedObject. */
template <class ObjectType>
class ReferenceCountedObjectPointer
{
public:
    ReferenceCountedObjectPointer() noexcept = default;
    ReferenceCountedObjectPointer(std::nullptr_t) noexcept {}
    // Takes a reference, so a new object goes from 0 to 1. Wrapping such an object in a temporary
    // alone deletes it when the temporary ends.
    ReferenceCountedObjectPointer(ObjectType* object) noexcept : m_pObject(object) { inc(); }
    ReferenceCountedObjectPointer(const ReferenceCountedObjectPointer& other) noexcept : m_pObject(other.m_pObject)
    {
        inc();
    }
    ReferenceCountedObjectPointer(ReferenceCountedObjectPointer&& other) noexcept : m_pObject(other.m_pObject)
    {
        other.m_pObject = nullptr;
    }

    template <class Other>
    ReferenceCountedObjectPointer(const ReferenceCountedObjectPointer<Other>& other) noexcept : m_pObject(other.get())
    {
        inc();
    }

    ~ReferenceCountedObjectPointer() { dec(); }

    ReferenceCountedObjectPointer& operator=(const ReferenceCountedObjectPointer& other) noexcept
    {
        return operator=(other.m_pObject);
    }
    ReferenceCountedObjectPointer& operator=(ReferenceCountedObjectPointer&& other) noexcept
    {
        // Without this test a self-move would null the pointer and drop its reference.
        if (this != &other)
        {
            auto* old = m_pObject;
            m_pObject = other.m_pObject;
            other.m_pObject = nullptr;
            if (old != nullptr)
                old->decReferenceCount();
        }
        return *this;
    }
    ReferenceCountedObjectPointer& operator=(ObjectType* object) noexcept
    {
        if (object != m_pObject)
        {
            // The new object is taken before the old one is released, because the old one may hold
            // the only other reference to it, as in p = p->next.
            if (object != nullptr)
                object->incReferenceCount();
            auto* old = m_pObject;
            m_pObject = object;
            if (old != nullptr)
                old->decReferenceCount();
        }
        return *this;
    }

    ObjectType* get() const noexcept { return m_pObject; }
    ObjectType* operator->() const noexcept { return m_pObject; }
    ObjectType& operator*() const noexcept { return *m_pObject; }
    explicit operator bool() const noexcept { return m_pObject != nullptr; }
    bool operator==(const ObjectType* o) const noexcept { return m_pObject == o; }
    bool operator!=(const ObjectType* o) const noexcept { return m_pObject != o; }
    bool operator==(std::nullptr_t) const noexcept { return m_pObject == nullptr; }
    bool operator!=(std::nullptr_t) const noexcept { return m_pObject != nullptr; }

private:
    void inc() noexcept
    {
        if (m_pObject != nullptr)
            m_pObject->incReferenceCount();
    }
    void dec() noexcept
    {
        if (m_pObject != nullptr)
            m_pObject->decReferenceCount();
    }

    ObjectType* m_pObject = nullptr;
};

} // namespace CNM

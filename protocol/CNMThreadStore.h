#pragma once

#include "platform/Thread.h"

#include <memory>

namespace CNM
{

/** One T per thread, made at the thread's first Get() and deleted as the thread ends through
    platform::CallAtThreadExit rather than by the C++ runtime's thread-local teardown, which some toolchains
    run after the thread's storage is gone. Get() answers null once the thread is ending, or when the end
    cannot be registered: a caller then does without. The calling thread only. */
template <class T>
class ThreadStore
{
public:
    static T* Get()
    {
        // Inline, one load: the codec asks several times per message. The slot is empty once the thread is
        // ending, so the out-of-line part also answers that case.
        T* object = _Slot().object;
        return object != nullptr ? object : _Make();
    }

private:
    // Trivially destructible: nothing of it runs in the runtime's teardown.
    struct Slot
    {
        T* object = nullptr;
        bool ended = false;
    };

    static Slot& _Slot()
    {
        static thread_local Slot slot;
        return slot;
    }

    [[gnu::noinline]] static T* _Make()
    {
        // Called only while the slot is empty.
        Slot& slot = _Slot();
        if (slot.ended)
            return nullptr;
        auto fresh = std::make_unique<T>();
        if (! platform::CallAtThreadExit(&_End, fresh.get()))
        {
            slot.ended = true;
            return nullptr;
        }
        slot.object = fresh.release();
        return slot.object;
    }

    static void _End(void* object)
    {
        // Ended first: what T's destructor frees must not come back into the store.
        Slot& slot = _Slot();
        slot.object = nullptr;
        slot.ended = true;
        delete static_cast<T*>(object);
    }
};

} // namespace CNM

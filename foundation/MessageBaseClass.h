#pragma once

#include <juce_core/juce_core.h>

class MessageQueue;

/** One message of the application's message bus.
    A sender creates it on the heap, fills its payload and hands it to MessageQueue::QueueMessage, which
    takes ownership; handlers see it on the message thread and must not keep the pointer. */
class MessageBaseClass
{
public:
    /** The name must be static text (usually the class name); it is never copied or freed. */
    MessageBaseClass(int category, int typeId, const char* name);
    virtual ~MessageBaseClass() = default;

    /** A text for the diagnostics window; by default the class name. */
    virtual juce::String GetDescription();

    int GetCategory() const noexcept { return m_Category; }
    int GetTypeId() const noexcept { return m_TypeId; }
    const char* GetName() const noexcept { return m_Name; }

    /** Wall-clock milliseconds since the epoch. */
    juce::int64 GetCreationTime() const noexcept { return m_CreationTime; }
    /** Wall-clock milliseconds since the epoch; 0 until the bus starts dispatching the message. */
    juce::int64 GetDispatchTime() const noexcept { return m_DispatchTime; }
    /** 0 until the bus accepted the message, then 1, 2, 3... in order of acceptance. */
    juce::int64 GetSequenceNumber() const noexcept { return m_SequenceNumber; }

protected:
    /** Called on a pending message with a newly posted one of the same type id: true drops the new one.
        The default merges every message of a type, so at most one of a type is pending. */
    virtual bool _ComparePayload(MessageBaseClass* other);

    /** A hash of the payload, so that a new message is compared only with the pending messages of its type that
        have the same hash and posting does not slow down as the backlog grows. The hash must be equal whenever
        _ComparePayload would call two messages equal. The default (0 for every message) fits the default
        comparison; a class that overrides _ComparePayload overrides this too, else all its pending messages are
        compared at every post. Answering false opts out of the index: such a message is compared with every pending
        message of its type, found by walking the whole index. */
    virtual bool _GetPayloadHash(juce::uint64& hash);

    /** Helpers for _GetPayloadHash: mix one value into a hash; hash a text, optionally as equalsIgnoreCase
        compares it. */
    static juce::uint64 _MixHash(juce::uint64 hash, juce::uint64 value) noexcept;
    static juce::uint64 _HashPointer(const void* pointer) noexcept;
    static juce::uint64 _HashText(const juce::String& text, bool ignoreCase = false) noexcept;

private:
    friend class MessageQueue;

    int m_Category;
    int m_TypeId;
    const char* m_Name;
    juce::int64 m_CreationTime;
    juce::int64 m_DispatchTime = 0;
    juce::int64 m_SequenceNumber = 0;
    juce::uint64 m_PayloadHash = 0; // set by the bus when the message is posted
    bool m_HasPayloadHash = false;
    // The message posted before it, while it waits in the bus's intake; owned by the bus.
    MessageBaseClass* m_NextPosted = nullptr;

    JUCE_DECLARE_NON_COPYABLE(MessageBaseClass)
};

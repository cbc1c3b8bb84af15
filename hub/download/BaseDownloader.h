#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** One file (or one news query) of a synchronisation pass: where it is fetched from, the local file it ends in,
    an optional reference copy to compare with, and three status values that the worker thread sets and the
    owner polls without a lock. The owner creates, starts, reads and deletes it on its own thread. */
class BaseDownloader
{
public:
    /** The local file is `name` in `folder`; the reference file is `name` in `referenceFolder` when that folder
        exists now, else none. A name that is no plain child of a folder gives neither, and the download fails. */
    BaseDownloader(int id, const juce::String& name, const juce::File& folder, const juce::File& referenceFolder);
    virtual ~BaseDownloader();

    /** Resets the status values and starts the worker; returns at once. */
    virtual void Start() = 0;
    /** After the finish: false when the new file differs from the reference copy or there is none. */
    virtual bool CompareToLocal() = 0;
    /** Tells the worker to stop and cuts its transfer short, without waiting; deleting still waits for it. */
    virtual void Cancel() = 0;
    /** The most bytes of the file the running or last transfer has had; it never goes back during one start. */
    virtual juce::int64 GetBytesReceived() const = 0;

    int GetID() const noexcept { return m_ID; }
    const juce::File& GetLocalFile() const noexcept { return m_LocalFile; }
    /** The file of the same name in the reference folder; none when that folder did not exist at construction. */
    const juce::File& GetReferenceFile() const noexcept { return m_ReferenceFile; }

    bool IsFinished() const noexcept { return m_Finished.load() == 1; }
    /** Valid once finished. */
    bool IsSuccessful() const noexcept { return m_Success.load() == 1; }
    float GetProgress() const noexcept { return m_Progress.load(); }
    /** Why the download failed; valid once finished without success. */
    const juce::String& GetFailureReason() const noexcept { return m_Reason; }
    /** The address asked, once started. */
    const juce::URL& GetAddress() const noexcept { return m_Address; }

    /** The failure reason of a name that is no plain file name. */
    static const char* const UnusableName;

    /** The largest file whose text is compared; a larger one never equals. */
    static constexpr juce::int64 MaxComparedBytes = 4 << 20;

protected:
    void _ResetStatus();
    void _SetProgress(float fraction);
    /** Success and reason first, then the finished flag: an owner that sees the flag sees the result. */
    void _Finish(bool success, const juce::String& reason = {});
    /** Owner's thread, before the worker starts. */
    void _SetAddress(const juce::URL& address) { m_Address = address; }
    /** Finishes with failure when the name gave no local file; true then. */
    bool _RefuseUnusableName();

    /** The local and the reference file's texts are equal once CR LF is read as LF; false without reference. */
    bool _LocalEqualsReference() const;

private:
    const int m_ID;
    const juce::File m_LocalFile;
    const juce::File m_ReferenceFile;
    std::atomic<int> m_Finished { 0 };
    std::atomic<int> m_Success { 0 };
    std::atomic<float> m_Progress { 0.0f };
    // Written before the finished flag is set and read after it is seen, so they need no lock.
    juce::String m_Reason;
    juce::URL m_Address;

    JUCE_DECLARE_NON_COPYABLE(BaseDownloader)
};

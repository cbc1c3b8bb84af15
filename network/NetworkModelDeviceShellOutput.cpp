/*
 * Runs one log fetch per timer shot. The timer callback ends any earlier fetch, empties the text
 * and starts the thread; the thread waits, reads the log, stores it and triggers an async update,
 * which calls the listeners. Stopping goes through StopFetch, which cancels the request, waits for
 * the thread and discards a pending notification. One lock guards the text and URL, a second one
 * the stream, so that a stop can reach a request in progress.
 */
#include "network/NetworkModelDeviceShellOutput.h"

#include "network/NetworkModelDevice.h"

namespace
{
constexpr int kStopWaitMs = 1000;
constexpr int kPollMs = 500;
// One more than kPollMs, so a poll that ends after exactly 500 ms is still too early and the fetch
// starts at the next one, after about 1000 ms.
constexpr juce::int64 kFirstFetchDelayMs = 501;
} // namespace

NetworkModelDeviceShellOutput::NetworkModelDeviceShellOutput(NetworkModelDevice* device)
    : m_pDevice(device), m_Thread(this)
{
}

NetworkModelDeviceShellOutput::~NetworkModelDeviceShellOutput()
{
    stopTimer();
    m_Thread.StopFetch();
    m_Thread.SetText({});
}

juce::String NetworkModelDeviceShellOutput::GetText() const
{
    return m_Thread.GetText();
}

void NetworkModelDeviceShellOutput::timerCallback()
{
    // A juce::Timer repeats until it is stopped; this makes each start good for one fetch.
    stopTimer();
    m_Thread.StopFetch();
    // Emptied before the readiness test, so a device that is not ready leaves an empty text, and
    // no listener is called.
    m_Thread.SetText({});
    if (m_pDevice == nullptr || ! m_pDevice->IsReadyToCommunicate())
        return;
    m_Thread.StartFetch(juce::URL("http://" + m_pDevice->GetRemoteServerIP().ToString() + "/shell_log.txt"));
}

void NetworkModelDeviceShellOutput::AddListener(Listener* listener)
{
    m_Listeners.add(listener);
}

void NetworkModelDeviceShellOutput::RemoveListener(Listener* listener)
{
    m_Listeners.remove(listener);
}

void NetworkModelDeviceShellOutput::Cleanup(Listener* leaving)
{
    m_Listeners.remove(leaving);
    if (! m_Listeners.isEmpty())
        return;
    stopTimer();
    m_Thread.StopFetch();
    m_Thread.SetText({});
}

void NetworkModelDeviceShellOutput::ClearLog()
{
    if (m_pDevice != nullptr)
        m_pDevice->SendGeneralPurposeString((juce::int32) GPSID_ClearShellLog, {}, false);
    // The fetch thread may be storing a text: the lock keeps the two writes apart.
    m_Thread.SetText({});
}

//==============================================================================
NetworkModelDeviceShellOutput::ListeningThread::ListeningThread(NetworkModelDeviceShellOutput* owner)
    : juce::Thread("NetworkModelDeviceShellOutput::ListeningThread"), m_pOwner(owner)
{
}

NetworkModelDeviceShellOutput::ListeningThread::~ListeningThread()
{
    // The thread must have ended before the members that run() uses are destroyed.
    StopFetch();
    cancelPendingUpdate();
}

juce::String NetworkModelDeviceShellOutput::ListeningThread::GetText() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_Text;
}

void NetworkModelDeviceShellOutput::ListeningThread::SetText(const juce::String& text)
{
    const juce::ScopedLock sl(m_Lock);
    m_Text = text;
}

void NetworkModelDeviceShellOutput::ListeningThread::StopFetch()
{
    // The exit flag is raised before the stream lock is taken. _Read tests the flag under that
    // lock before it publishes its stream, so a stop either finds the stream and cancels it or
    // keeps the request from starting.
    signalThreadShouldExit();
    {
        const juce::ScopedLock sl(m_StreamLock);
        if (m_pStream != nullptr)
            m_pStream->cancel();
    }
    // stopThread kills a thread that outlasts the wait, so the cancel above has to come first to
    // let a blocked read return.
    stopThread(kStopWaitMs);
    // A fetch that was stopped reports nothing, not even a result it stored just before.
    cancelPendingUpdate();
}

void NetworkModelDeviceShellOutput::ListeningThread::StartFetch(const juce::URL& url)
{
    {
        // Copied by construction: assigning a URL copies its empty post data through a null pointer.
        const juce::ScopedLock sl(m_Lock);
        m_URL.emplace(url);
    }
    // Set before the thread starts, because run() measures its delay from it.
    m_StartTime = juce::Time::currentTimeMillis();
    startThread();
}

void NetworkModelDeviceShellOutput::ListeningThread::run()
{
    while (! threadShouldExit())
    {
        if (wait(kPollMs))
            continue; // woken by a stop request: the loop test ends it
        if (juce::Time::currentTimeMillis() - m_StartTime.load() < kFirstFetchDelayMs)
            continue;
        const auto text = _Read();
        // A stop during the read drops the result, which may be cut short.
        if (threadShouldExit())
            return;
        SetText(text);
        triggerAsyncUpdate();
        return;
    }
}

juce::String NetworkModelDeviceShellOutput::ListeningThread::_Read()
{
    // Works on a copy, so m_Lock is not held during the request and GetText need not wait for the
    // network.
    const juce::URL url = [this] {
        const juce::ScopedLock sl(m_Lock);
        return m_URL.has_value() ? juce::URL(*m_URL) : juce::URL();
    }();
    juce::MemoryBlock bytes;
    if (url.isLocalFile())
    {
        juce::FileInputStream in(url.getLocalFile());
        if (in.openedOk())
            in.readIntoMemoryBlock(bytes, MaxLogBytes);
        return bytes.toString();
    }

    juce::WebInputStream stream(url, false);
    stream.withConnectionTimeout(FetchTimeoutMs).withNumRedirectsToFollow(5);
    {
        const juce::ScopedLock sl(m_StreamLock);
        if (threadShouldExit())
            return {};
        m_pStream = &stream;
    }
    if (stream.connect(nullptr))
    {
        // Read in pieces so that a cancel or the size limit ends the read, whatever the device sends.
        char buffer[8192];
        while (! threadShouldExit() && (int) bytes.getSize() < MaxLogBytes)
        {
            // Never asks for more than the space left: with 1,048,000 bytes held, the next read
            // asks for 576 instead of 8192.
            const int wanted = juce::jmin((int) sizeof(buffer), MaxLogBytes - (int) bytes.getSize());
            const int got = stream.read(buffer, wanted);
            // Zero is the end of the data and a negative value an error; either way the bytes read
            // so far are returned.
            if (got <= 0)
                break;
            bytes.append(buffer, (size_t) got);
        }
    }
    {
        // The stream is a local object, so the pointer must be cleared under the lock before it
        // goes out of scope; otherwise StopFetch could cancel a destroyed stream.
        const juce::ScopedLock sl(m_StreamLock);
        m_pStream = nullptr;
    }
    return bytes.toString();
}

void NetworkModelDeviceShellOutput::ListeningThread::handleAsyncUpdate()
{
    m_pOwner->m_Listeners.call([device = m_pOwner->m_pDevice](NetworkModelDeviceShellOutput::Listener& l) {
        l.onDeviceShellOutputChange(device);
    });
}

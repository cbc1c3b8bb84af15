/*
 * Repeats the upload request for each offered configuration file until its device reacts. Start
 * records the device's status word and a deadline one millisecond ahead. Each timer tick compares
 * the current word with the recorded one, drops offers that were taken up or whose device is gone,
 * and sends those that are due. The timer stops once no offer is left.
 */
#include "network/NetworkModelPendingUploads.h"

#include "network/NetworkModel.h"

namespace
{
constexpr int kTickMs = 100;

juce::uint32 readStatusWord(const CNM::InstanceID& id)
{
    // A missing device or app reads as 0, which matches no started state.
    auto device = NetworkModel::FindDevice(id);
    if (device == nullptr || device->GetRemoteApp() == nullptr)
        return 0;
    auto& app = *device->GetRemoteApp();
    CNM::ScopedLock sl(app.m_Lock);
    return app.m_StatusWord;
}

/** Download progress in the status word, or a new end state (failed or succeeded): a device pulling fast
    may finish between two of its announcements. */
bool hasStartedPulling(juce::uint32 word, juce::uint32 wordAtStart)
{
    // 0x02000005 counts as started, 0x02000000 not yet. An end state left from an earlier transfer
    // equals the recorded word and is ignored.
    const auto state = word >> 16;
    return (state == 0x0200 && (word & 0xFFFF) > 0) || ((state == 0x0201 || state == 0x0202) && word != wordAtStart);
}
} // namespace

NetworkModelPendingUploads::NetworkModelPendingUploads() : SharedTimer("NetworkModelPendingUploads") {}

NetworkModelPendingUploads::~NetworkModelPendingUploads()
{
    stop();
}

void NetworkModelPendingUploads::Start(const CNM::InstanceID& device, CNM::FilePurposes purpose, int uploadId)
{
    Upload upload { device, purpose, uploadId, juce::Time::getMillisecondCounter() + 1, 0, readStatusWord(device) };
    bool replaced = false;
    for (auto& u : m_Uploads)
        if (u.device == device)
        {
            u = upload;
            replaced = true;
        }
    if (! replaced)
        m_Uploads.push_back(upload);
    startTimeLoop(kTickMs);
    startSingleShot(FirstDelayMs);
}

bool NetworkModelPendingUploads::Find(const CNM::InstanceID& device, Upload& upload) const
{
    for (auto& u : m_Uploads)
        if (u.device == device)
        {
            upload = u;
            return true;
        }
    return false;
}

void NetworkModelPendingUploads::sharedTimerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();
    for (size_t i = 0; i < m_Uploads.size();)
    {
        auto& u = m_Uploads[i];
        if (NetworkModel::FindDevice(u.device) == nullptr
            || hasStartedPulling(readStatusWord(u.device), u.statusAtStart))
        {
            m_Uploads.erase(m_Uploads.begin() + (long) i);
            continue;
        }
        // The signed difference survives the counter's wrap: a deadline of 0xFFFFFFF0 at 0x10
        // gives 32.
        if (u.deadline != 0 && (juce::int32)(now - u.deadline) >= 0)
        {
            // Copied: the send may reach code that starts another offer.
            const auto upload = u;
            // Set before the send, after which u may dangle. The later deadline also keeps this
            // index from being sent again in the same pass.
            u.deadline = now + ResendPeriodMs;
            ++u.resendCount;
            NetworkModel::_SendFileUploadRequest(upload.device, upload.purpose, upload.uploadId);
            continue; // the vector may have changed
        }
        ++i;
    }
    if (m_Uploads.empty())
        stop();
    else if (! IsPeriodic())
        startTimeLoop(kTickMs);
}

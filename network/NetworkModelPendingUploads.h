#pragma once

#include <juce_core/juce_core.h>

#include <vector>

#include "foundation/SharedTimer.h"
#include "protocol/CNMEngine.h"
#include "protocol/CNMInstanceID.h"

/** The configuration-file offers waiting for their device to start pulling: per device the purpose, the upload
    id, the resend deadline and the resend count. Its timer sends the upload request when the deadline has
    passed and again every 5000 ms, until the device's status word shows download progress. These are the
    upload fields of a device's state machine, kept here until that machine holds them. Message thread. */
class NetworkModelPendingUploads : public SharedTimer
{
public:
    struct Upload
    {
        CNM::InstanceID device;
        CNM::FilePurposes purpose = 0;
        int uploadId = 0;
        juce::uint32 deadline = 0; // millisecond counter; 0 = none
        int resendCount = 0;
        juce::uint32 statusAtStart = 0; // the device's status word when offered
    };

    NetworkModelPendingUploads();
    ~NetworkModelPendingUploads() override;

    /** Replaces the device's pending offer; the first request goes out at once. */
    void Start(const CNM::InstanceID& device, CNM::FilePurposes purpose, int uploadId);
    /** A copy of the device's pending offer; false when there is none. */
    bool Find(const CNM::InstanceID& device, Upload& upload) const;

    void sharedTimerCallback() override;

    static constexpr int FirstDelayMs = 20;
    static constexpr juce::uint32 ResendPeriodMs = 5000;

private:
    std::vector<Upload> m_Uploads;

    JUCE_DECLARE_NON_COPYABLE(NetworkModelPendingUploads)
};

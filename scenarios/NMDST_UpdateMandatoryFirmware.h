#pragma once

#include "scenarios/NMDST__BaseFirmwareUpdateTask.h"

/** Task 4: brings the scenario's devices below the mandatory firmware up to it. Waits until every device has
    told its version, asks the user once, sends each device that needs it its mandatory image and follows the
    transfers (30 s for the versions, 30 s without progress). Declining ends the scenario on the
    device-selection page. */
class NMDST_UpdateMandatoryFirmware : public NMDST__BaseFirmwareUpdateTask
{
public:
    struct Texts
    {
        static const char* const questionTitle;
        static const char* const question;
        static const char* const cancel;
        static const char* const update;
        static const char* const notAccessible;
        static const char* const ok;
    };

    /** The question's answers: its first button, its second, or the box closed without a choice. */
    enum Answer
    {
        A_Closed = -1,
        A_Cancel = 0,
        A_Update = 1
    };

    NMDST_UpdateMandatoryFirmware(int id, NetworkModelDeviceScenarios* scenarios);

    int Run(bool first) override;
    juce::String GetName() override { return "NMDST_UpdateMandatoryFirmware"; }
    juce::String GetStatusDescription() override;

protected:
    int _Send() override;
    void _OnAllVersionsReceived() override;
};

#include "scenarios/NMDST_ShowOnlineSystems.h"

#include "foundation/MainMenuMessage_SelectPage.h"
#include "foundation/MessageQueue.h"
#include "scenarios/NetworkModelDeviceScenarios.h"

namespace
{
// The online systems without the mandatory-firmware check; never stored as the current page.
constexpr int kOnlineSystemsWithoutFirmwareCheck = 6;
} // namespace

int NMDST_ShowOnlineSystems::Run(bool)
{
    MessageQueue::QueueMessage(new MainMenuMessage_SelectPage(kOnlineSystemsWithoutFirmwareCheck));
    m_pScenarios->GetAccess().HideProgress();
    return RC_Done;
}

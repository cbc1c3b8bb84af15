#pragma once

#include "tool/diagnostics/Diag_Base.h"
#include "widgets/lists/SharedTimer_MonitoringComponent.h"

/** "Shared Timer": the table of every shared timer, attached to the shared-timer manager as its monitoring
    view while the tab monitors. Message thread only. */
class Diag_SharedTimer : public Diag_Base
{
public:
    Diag_SharedTimer();
    ~Diag_SharedTimer() override;

    void StartMonitoring() override;
    void StopMonitoring() override;
    void resized() override;

    SharedTimer_MonitoringComponent& GetTable() noexcept { return m_Table; }

private:
    SharedTimer_MonitoringComponent m_Table;
    SharedTimerManager* m_pAttachedTo = nullptr; // the manager this view is attached to, if any
};

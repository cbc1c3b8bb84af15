#include "tool/diagnostics/Diag_SharedTimer.h"

Diag_SharedTimer::Diag_SharedTimer()
{
    addAndMakeVisible(m_Table);
}

Diag_SharedTimer::~Diag_SharedTimer()
{
    StopMonitoring();
}

void Diag_SharedTimer::StartMonitoring()
{
    m_Table.OnItemsCountChange();
    if (auto* manager = SharedTimerManager::m_pSTMInstance)
    {
        manager->SetMonitor(&m_Table); // under the manager's write lock
        m_pAttachedTo = manager;
    }
}

void Diag_SharedTimer::StopMonitoring()
{
    // Only the manager this view was attached to, and only while it still exists.
    if (m_pAttachedTo != nullptr && m_pAttachedTo == SharedTimerManager::m_pSTMInstance)
        m_pAttachedTo->SetMonitor(nullptr);
    m_pAttachedTo = nullptr;
}

void Diag_SharedTimer::resized()
{
    m_Table.setBounds(getLocalBounds());
}

#pragma once

#include "foundation/WorkingModeMonitor.h"

/** The tool's working mode now, which decides what the pages offer; hard production while no monitor exists. */
inline int WorkingModeNow()
{
    return WorkingModeMonitor::m_pInstance != nullptr ? (int) WorkingModeMonitor::m_pInstance->GetWorkingMode()
                                                      : (int) WM_HardProduction;
}

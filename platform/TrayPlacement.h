#pragma once

namespace platform
{
/** True where the tray icon sits in a task bar at the bottom of the display, so its window rises from the lower
    right; false where it sits in a menu bar at the top. */
bool TrayWindowRisesFromBottom();
} // namespace platform

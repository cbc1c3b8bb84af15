#include "hub/tray/SystemTrayPresence.h"

unsigned long FindSystemTray()
{
    // The notification area is part of the shell; the framework adds the icon again when the shell restarts.
    return 1;
}

#pragma once

/** The desktop's system tray, which holds the hub's icon: an id of the tray that serves the display now (a new
    id when another tray took over), 0 when there is none. On X11 it is the owner of the selection
    "_NET_SYSTEM_TRAY_S<screen>"; where the system always has one, any id but 0. Message thread only. */
unsigned long FindSystemTray();

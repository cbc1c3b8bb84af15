#pragma once

/** The ids of the hub's own pictures in the look-and-feel's image store, registered at start from the files
    "<id>_<name>.svg" of hub/app/resources/images. */
enum HubImageIDs : int
{
    HIMG_Refresh = 4097,
    HIMG_Apps = 4098,
    HIMG_Firmware = 4099,
    HIMG_News = 4100,
    HIMG_Support = 4101,
};

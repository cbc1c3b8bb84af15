#pragma once

/** The main pages by id. PageID_OnlineSystemsWithoutFirmwareCheck asks for the online systems without the
    mandatory-firmware check and is never stored as the current page. */
enum PageIDs : int
{
    PageID_SelectDevices = 1,
    PageID_SystemAssets = 2,
    PageID_SystemConfiguration = 3,
    PageID_RoleAndIOConfiguration = 4,
    PageID_OnlineSystems = 5,
    PageID_OnlineSystemsWithoutFirmwareCheck = 6,
};

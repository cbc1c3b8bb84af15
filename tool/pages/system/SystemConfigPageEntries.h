#pragma once

/** The entries of the system configuration page's selector, in their order; SCPE_None selects nothing. */
enum SystemConfigPageEntries : int
{
    SCPE_None = -1,
    SCPE_GlobalSettings = 0,
    SCPE_TalkToMany = 1,
    SCPE_Control = 2,
    SCPE_ProgramInput = 3,
    SCPE_NetworkAudioOutput = 4,
    SCPE_WirelessApp = 5,
    SCPE_Count = 6
};

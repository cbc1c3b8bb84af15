#pragma once

/** The front-panel lock modes of a role, as the role stores them. */
enum RoleLockModes : int
{
    LM_None = 0,
    LM_DeviceLock = 1,
    LM_HandsfreeTalk = 2,
    LM_TalkThrough = 3
};

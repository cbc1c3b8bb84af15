#pragma once

namespace platform
{
/** SIGTERM and SIGINT ask a program to end as its window's close button would. The handler only raises a flag;
    the program polls it on its message thread and quits from there. */
void InstallTerminationSignalFlag();
bool TerminationRequested();
} // namespace platform

#pragma once

namespace platform
{
/** SIGTERM and SIGINT ask a program to end as its window's close button would. The handler only raises a flag and
    makes a descriptor readable; the program hears it on its message thread and quits from there. */
void InstallTerminationSignalFlag();
bool TerminationRequested();

/** Readable once such a signal has come (and stays so), for a loop that sleeps in poll(): it wakes at once rather
    than at its next timer. -1 where the system has none or before the flag is installed; the flag is polled then. */
int TerminationSignalDescriptor();
} // namespace platform

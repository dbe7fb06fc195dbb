#pragma once

// Gives the processor to a thread the caller has just handed work to, where
// the kernel queued that thread behind the caller on the caller's own
// processor. A kernel that packs woken threads onto busy processors (seen on
// virtual machines, to keep idle processors halted) would otherwise keep it
// waiting until the caller blocks or its time slice ends: some milliseconds
// when the caller goes on with a long task, as the window's thread does while
// it builds the pages and the device thread would begin an open. Where the
// woken thread runs on a processor of its own, this returns at once.
void letHandedWorkStart();

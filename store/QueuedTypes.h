#pragma once
// The value types that queued signals carry between the device thread and the
// window, registered under the names the signals spell them with. The program
// calls it once at start-up; tests that run the device controller on a thread
// of its own call it too.
void registerQueuedTypes();

#pragma once

namespace tallowmere {

// Turns SIGTERM and SIGINT into data on a pipe: the handler only writes a byte, and the
// program's loop, watching the returned reading end, does the work. Once per process; throws
// when the pipe or the handlers cannot be set up.
int watchTerminationSignals();
// Reads away what the signals wrote so far, so that the watch fires again for the next one.
void drainTerminationSignals(int fd);
// Gives both signals their default action back.
void restoreTerminationSignals();

} // namespace tallowmere

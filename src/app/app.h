#pragma once
// The run loop of the binary: start-up, the host layer's device language, the input
// timeline, the trace and the exit status.

#include "app/options.h"

namespace app {

enum ExitStatus { kExitOk = 0, kExitUsage = 2, kExitContent = 3 };

// Runs the game as the options say and returns the exit status.
int run(const Options& options);

} // namespace app

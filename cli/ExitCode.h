#pragma once
// Exit codes of kx40t-update; scripts and production lines rely on these values.

namespace ExitCode {
constexpr int Ok = 0;                // the device runs the image's firmware
constexpr int UpdateFailed = 1;      // any failure during the read, update or restart
constexpr int NotFound = 2;          // interface not detected, or driver not installed
constexpr int PowerTooLow = 2;       // on battery below the limit: the computer must change, as for 2
constexpr int ImageDamaged = 3;      // the update file did not load
constexpr int NotConfirmed = 4;      // written and restarted, but the interface did not come back
constexpr int UpdateAvailable = 10;  // --check: at least one area differs
constexpr int Usage = 64;            // bad command line (EX_USAGE)
// Quitting on SIGINT/SIGTERM outside an update: the shell's 128 + signal number.
constexpr int interruptedBy(int signo) { return 128 + signo; }
} // namespace ExitCode

#pragma once
// The engine's designed time-outs and polls (milliseconds, before the test time scale), as the
// campaign draws delays around them and bounds a run by them.

namespace EngineTimes {
constexpr int kReplyMs = 5000;         // most requests
constexpr int kLongReplyMs = 30000;    // area status, checksum
constexpr int kEntryMs = 61000;        // update-mode entry
constexpr int kPortPollMs = 3000;
constexpr int kPortPolls = 5;
constexpr int kModelNamePollMs = 1000;
constexpr int kModelNamePolls = 6;
constexpr int kFlashUnitMs = 100;      // erase and write times count in these
// A flash step waits its declared time plus the reply time-out.
constexpr int flashMs(int declaredUnits) { return declaredUnits * kFlashUnitMs + kReplyMs; }
} // namespace EngineTimes

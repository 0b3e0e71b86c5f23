#pragma once
// When a bulk transfer has crossed the USB link. Full speed carries at most 19 packets of 64
// bytes per 1 ms frame, high speed 13 packets of 512 bytes per 125 us microframe; a transfer
// starts at the first (micro)frame after it is ready and after the previous transfer in the same
// direction, so a reply never leaves in the frame of its request. Instant links add nothing.

#include "drivers/sim/SimSettings.h"

#include <chrono>
#include <cstdint>

class SimLinkTiming {
public:
    using Clock = std::chrono::steady_clock;
    enum Direction { HostToDevice = 0, DeviceToHost = 1 };

    SimLinkTiming(SimLinkSpeed speed, Clock::time_point epoch);

    // Time at which a transfer of bytes, ready at ready, has arrived; reserves the link till then.
    Clock::time_point transfer(Direction direction, Clock::time_point ready, std::int64_t bytes);

    // Frame boundaries fall at whole frame lengths after this.
    Clock::time_point epoch() const { return m_epoch; }

    // Frames a transfer of bytes occupies (at least one: an empty transfer still takes a packet).
    static std::int64_t framesFor(SimLinkSpeed speed, std::int64_t bytes);
    static std::chrono::nanoseconds frameLength(SimLinkSpeed speed);
    static std::int64_t bytesPerFrame(SimLinkSpeed speed);

private:
    SimLinkSpeed m_speed;
    Clock::time_point m_epoch;
    Clock::time_point m_busyUntil[2];
};

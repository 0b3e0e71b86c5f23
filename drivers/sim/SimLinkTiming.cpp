/*
 * Computes when a simulated bulk transfer finishes on a framed USB link. It keeps one busy-until
 * time per direction, so transfers queue behind earlier ones going the same way.
 */
#include "drivers/sim/SimLinkTiming.h"

#include <algorithm>

SimLinkTiming::SimLinkTiming(SimLinkSpeed speed, Clock::time_point epoch)
    : m_speed(speed), m_epoch(epoch), m_busyUntil{epoch, epoch}
{
}

std::int64_t SimLinkTiming::bytesPerFrame(SimLinkSpeed speed)
{
    switch (speed) {
    case SimLinkSpeed::FullSpeed:
        return 19 * 64;
    case SimLinkSpeed::HighSpeed:
        return 13 * 512;
    case SimLinkSpeed::Instant:
        break;
    }
    return 0;
}

std::chrono::nanoseconds SimLinkTiming::frameLength(SimLinkSpeed speed)
{
    switch (speed) {
    case SimLinkSpeed::FullSpeed:
        return std::chrono::milliseconds(1);
    case SimLinkSpeed::HighSpeed:
        return std::chrono::microseconds(125);
    case SimLinkSpeed::Instant:
        break;
    }
    return std::chrono::nanoseconds(0);
}

std::int64_t SimLinkTiming::framesFor(SimLinkSpeed speed, std::int64_t bytes)
{
    const std::int64_t perFrame = bytesPerFrame(speed);
    if (perFrame == 0)
        return 0;
    // Rounds up, with at least one frame: at full speed (1216 bytes a frame), 2000 bytes take 2
    // frames and 0 bytes take 1.
    return std::max<std::int64_t>(1, (bytes + perFrame - 1) / perFrame);
}

SimLinkTiming::Clock::time_point SimLinkTiming::transfer(Direction direction, Clock::time_point ready,
                                                         std::int64_t bytes)
{
    if (m_speed == SimLinkSpeed::Instant)
        return ready;
    const auto frame = frameLength(m_speed);
    // the first frame boundary strictly after ready
    const auto sinceEpoch = std::max(ready, m_epoch) - m_epoch;
    const auto nextFrame = m_epoch + (sinceEpoch / frame + 1) * frame;
    const auto start = std::max(nextFrame, m_busyUntil[direction]);
    const auto done = start + framesFor(m_speed, bytes) * frame;
    m_busyUntil[direction] = done;
    return done;
}

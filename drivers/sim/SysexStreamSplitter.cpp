#include "drivers/sim/SysexStreamSplitter.h"

#include <cstring>

namespace {

constexpr uchar kStart = 0xF0;
constexpr uchar kEnd = 0xF7;

// The first F0 or F7 in [from, end), or end. memchr looks at many bytes at a time, and a data
// block is thousands of bytes with neither.
const uchar* nextBoundary(const uchar* from, const uchar* end)
{
    const auto* f7 = static_cast<const uchar*>(std::memchr(from, kEnd, size_t(end - from)));
    const uchar* limit = f7 != nullptr ? f7 : end;
    const auto* f0 = static_cast<const uchar*>(std::memchr(from, kStart, size_t(limit - from)));
    return f0 != nullptr ? f0 : limit;
}

} // namespace

void SysexStreamSplitter::feed(const uchar* data, int length, std::vector<std::vector<uchar>>* messages)
{
    if (data == nullptr || length <= 0)
        return;
    const uchar* at = data;
    const uchar* const end = data + length;
    while (at < end) {
        if (!m_inMessage) {
            const auto* start = static_cast<const uchar*>(std::memchr(at, kStart, size_t(end - at)));
            if (start == nullptr)
                return; // outside a message
            at = start + 1;
            m_partial.assign(1, kStart);
            m_inMessage = true;
            continue;
        }
        const uchar* boundary = nextBoundary(at, end);
        const size_t run = size_t(boundary - at);
        if (m_partial.size() + run > kMaxMessage) {
            reset(); // too long: dropped, and everything up to the next F0 with it
            at = boundary;
            continue;
        }
        const bool ends = boundary < end && *boundary == kEnd;
        // The piece that ends a message is its last: room for all of it at once. Earlier pieces
        // grow the message as a vector does, or many small pieces would copy it over and over.
        if (ends)
            m_partial.reserve(m_partial.size() + run + 1);
        m_partial.insert(m_partial.end(), at, boundary);
        at = boundary;
        if (ends) {
            m_partial.push_back(kEnd);
            messages->push_back(std::move(m_partial));
            m_partial.clear();
            m_inMessage = false;
            ++at;
        } else if (at < end) {
            m_partial.assign(1, kStart); // an F0 inside a message starts it over
            ++at;
        }
    }
}

void SysexStreamSplitter::reset()
{
    m_partial.clear();
    m_inMessage = false;
}

#include "drivers/sim/SysexStreamSplitter.h"

#include <cstring>

void SysexStreamSplitter::feed(const uchar* data, int length, std::vector<std::vector<uchar>>* messages)
{
    // A run of bytes at a time: a data block is several thousand bytes with no F0 or F7 inside.
    int i = 0;
    while (i < length) {
        if (!m_inMessage) {
            const void* start = std::memchr(data + i, 0xF0, size_t(length - i));
            if (start == nullptr)
                return; // outside a message
            i = int(static_cast<const uchar*>(start) - data) + 1;
            m_partial.assign(1, 0xF0);
            m_inMessage = true;
            continue;
        }
        int end = i;
        while (end < length && data[end] != 0xF0 && data[end] != 0xF7)
            ++end;
        if (m_partial.size() + size_t(end - i) > kMaxMessage) {
            reset(); // too long: dropped, and everything up to the next F0 with it
            i = end;
            continue;
        }
        m_partial.insert(m_partial.end(), data + i, data + end);
        i = end;
        if (i < length && data[i] == 0xF7) {
            m_partial.push_back(0xF7);
            messages->push_back(std::move(m_partial));
            m_partial.clear();
            m_inMessage = false;
            ++i;
        } else if (i < length) {
            m_partial.assign(1, 0xF0); // an F0 inside a message starts it over
            ++i;
        }
    }
}

void SysexStreamSplitter::reset()
{
    m_partial.clear();
    m_inMessage = false;
}

#pragma once
// Cuts a byte stream that arrives in arbitrary pieces into system-exclusive messages: a message
// runs from F0 to the next F7; bytes outside a message are dropped, and an F0 inside an
// unfinished message starts over (the device side of the wire, and the capture reader).

#include <cstddef>
#include <vector>

using uchar = unsigned char;

class SysexStreamSplitter {
public:
    // A message is given up (and dropped) when it grows past this without its F7.
    static constexpr std::size_t kMaxMessage = 1 << 16;

    // Feeds length bytes; appends every completed message to *messages.
    void feed(const uchar* data, int length, std::vector<std::vector<uchar>>* messages);
    bool inMessage() const { return m_inMessage; }
    void reset();

private:
    std::vector<uchar> m_partial;
    bool m_inMessage = false;
};

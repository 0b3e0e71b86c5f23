#pragma once
// One received message, F0 to F7, owned by whoever holds the object.

#include <vector>

using uchar = unsigned char;

class MidiReceiveData {
public:
    explicit MidiReceiveData(std::vector<uchar> bytes)
        : m_bytes(std::move(bytes))
    {
    }

    const uchar* data() const { return m_bytes.data(); }
    int length() const { return static_cast<int>(m_bytes.size()); }

private:
    std::vector<uchar> m_bytes;
};

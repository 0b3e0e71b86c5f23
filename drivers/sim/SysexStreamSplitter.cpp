#include "drivers/sim/SysexStreamSplitter.h"

void SysexStreamSplitter::feed(const uchar* data, int length, std::vector<std::vector<uchar>>* messages)
{
    for (int i = 0; i < length; ++i) {
        const uchar b = data[i];
        if (b == 0xF0) {
            m_partial.assign(1, b);
            m_inMessage = true;
        } else if (m_inMessage) {
            m_partial.push_back(b);
            if (b == 0xF7) {
                messages->push_back(std::move(m_partial));
                m_partial.clear();
                m_inMessage = false;
            } else if (m_partial.size() > kMaxMessage) {
                reset();
            }
        }
    }
}

void SysexStreamSplitter::reset()
{
    m_partial.clear();
    m_inMessage = false;
}

/*
 * Checks the first two bytes of a received message and then uses isParameterMessage to choose the
 * codec. Both codecs are built in the constructor with the same sink.
 */
#include "transport/ReceiveDispatcher.h"

#include "messages/BulkDump.h"
#include "messages/CommandIds.h"
#include "messages/ParameterChange.h"
#include "messages/SysexCodec.h"

namespace {
constexpr uchar kSysexStart = 0xF0;
}

ReceiveDispatcher::ReceiveDispatcher(MessageSink* sink)
    : m_parameterChange(std::make_unique<ParameterChange>(sink))
    , m_bulkDump(std::make_unique<BulkDump>(sink))
{
}

ReceiveDispatcher::~ReceiveDispatcher() = default;

bool ReceiveDispatcher::dispatch(const uchar* data, int length)
{
    // A length below 2 is rejected first, so reading data[1] stays within the message.
    if (!m_parameterChange || !m_bulkDump || !data || length < 2)
        return false;
    if (data[0] != kSysexStart || data[1] != MANUFACTURER_ID)
        return false;
    if (isParameterMessage(data, length))
        return m_parameterChange->receive(data, length);
    return m_bulkDump->receive(data, length);
}

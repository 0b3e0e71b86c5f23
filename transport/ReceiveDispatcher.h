#pragma once
// Routes one received message to the codec that recognises it. Owns a ParameterChange and a
// BulkDump of its own, made for the command manager and separate from the ones it sends with.

#include "messages/MessageSink.h"

#include <memory>

class ParameterChange;
class BulkDump;

class ReceiveDispatcher {
public:
    // Does not own the sink.
    explicit ReceiveDispatcher(MessageSink* sink);
    virtual ~ReceiveDispatcher();
    ReceiveDispatcher(const ReceiveDispatcher&) = delete;
    ReceiveDispatcher& operator=(const ReceiveDispatcher&) = delete;

    // False unless the message starts with F0 and the manufacturer id; then the result of the
    // codec's receive (parameter messages to ParameterChange, all others to BulkDump).
    virtual bool dispatch(const uchar* data, int length);

private:
    std::unique_ptr<ParameterChange> m_parameterChange;
    std::unique_ptr<BulkDump> m_bulkDump;
};

#pragma once
// What the codecs need of the command manager: a way out for built messages and a way in
// for recognised replies. CommandManager implements it; tests use a recording fake.

#include <vector>

using uchar = unsigned char;

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Queues one complete message for the device; false when it could not be queued.
    virtual bool sendMessage(const std::vector<uchar>& message) = 0;
    // A recognised reply (whole message, F0 to F7), called on the receive thread.
    virtual void onReply(int cmdId, const uchar* data, int length) = 0;
};

#pragma once
// Parameter-change / parameter-request codec: builds the short commands and recognises
// parameter replies.

#include <QObject>

#include <vector>

#include "messages/MessageSink.h"

class ParameterChange : public QObject {
    Q_OBJECT
public:
    // Does not own the manager; a null manager makes every operation fail.
    explicit ParameterChange(MessageSink* manager);

    // Builds the command byte(s) of cmdId before the payload and sends the request (the checksum
    // notification as a change). Commands 6, 9, 10, 13 and 14 need a payload; for 1, 2, 4 and 11
    // it is ignored. Returns whether a message was queued: false for other ids, a missing
    // payload or a failed send.
    bool send(int cmdId, const std::vector<uchar>& payload = {});
    // Frame a 0x10 / 0x30 message around payload (command byte first) and hand it to sendMessage.
    bool sendChange(const std::vector<uchar>& payload);
    bool sendRequest(const std::vector<uchar>& payload);
    // Recognises a received parameter reply (F0 to F7) and hands it to onReply; true when recognised.
    bool receive(const uchar* data, int length);

private:
    bool sendFramed(uchar kind, const std::vector<uchar>& payload);

    MessageSink* m_manager;
};

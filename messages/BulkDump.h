#pragma once
// Bulk-dump codec: frames the metadata and data messages, and recognises bulk replies.

#include <QObject>

#include <vector>

#include "messages/MessageSink.h"

class BulkDump : public QObject {
    Q_OBJECT
public:
    // Does not own the manager; a null manager makes every operation fail.
    explicit BulkDump(MessageSink* manager);

    // Frames the payload (type byte first) for eCmd_MetaDataTransmit, eCmd_UpdateDataTransmit
    // and eCmd_CompoundMetaDataTransmit; any other id sends nothing and returns false.
    bool send(int cmdId, const std::vector<uchar>& payload);
    // Frames the payload as a bulk dump and hands it to sendMessage; returns its result.
    bool sendDump(const std::vector<uchar>& payload);
    // The message send would hand over for these, without sending it: for a message built
    // before its turn. False (and nothing written) where send would refuse.
    static bool frame(int cmdId, const std::vector<uchar>& payload, std::vector<uchar>* message);
    // Recognises a received bulk reply (F0 to F7) and hands it to onReply; true when recognised.
    bool receive(const uchar* data, int length);

private:
    MessageSink* m_manager;
};

/*
 * Keeps, in order, every message a codec sends and every reply it hands back for the suites to
 * compare; sendMessage answers with whatever acceptSends holds.
 */
#pragma once
// A MessageSink that records what the codecs hand it.

#include <vector>

#include "messages/MessageSink.h"

class RecordingSink : public MessageSink {
public:
    struct Reply {
        int cmdId;
        std::vector<uchar> bytes;
    };

    bool sendMessage(const std::vector<uchar>& message) override
    {
        sent.push_back(message);
        return acceptSends;
    }
    void onReply(int cmdId, const uchar* data, int length) override
    {
        replies.push_back({cmdId, std::vector<uchar>(data, data + length)});
    }

    bool acceptSends = true;
    std::vector<std::vector<uchar>> sent;
    std::vector<Reply> replies;
};

// The device's request parser and the virtual KX40T's handling of what it parses. The input is
// a stream of messages (cut after every F7) sent to one device; the first byte chooses whether
// it starts in normal or update mode. Every reply the device builds must decode again with the
// updater's decoders, and every text it reports must be 7-bit and shown as printable ASCII.
#include "drivers/sim/SimDeviceModel.h"
#include "messages/DeviceProtocol.h"
#include "messages/DeviceText.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkText(const QString& text)
{
    if (text.size() > 8)
        std::abort();
    for (QChar c : text) {
        if (c.unicode() == 0 || c.unicode() > 0x7F)
            std::abort();
    }
    for (QChar c : shownDeviceText(text)) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            std::abort();
    }
}

void checkReplies(const SimModelOutput& out)
{
    for (const SimReply& reply : out.replies) {
        quint8 status = 0xFF;
        QList<VersionRecord> versions;
        bool wellFormed = false;
        if (reply.bytes.empty() || reply.bytes.front() != 0xF0 || reply.bytes.back() != 0xF7)
            std::abort();
        if (!decodeReply(reply.cmdId, reply.bytes.data(), int(reply.bytes.size()), &status, &versions, &wellFormed)
            || !wellFormed || status == 0xFF)
            std::abort();
        for (const VersionRecord& r : versions) {
            checkText(r.areaName);
            checkText(r.version);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    SimSettings settings;
    SimDeviceState state = SimDeviceState::fresh(settings);
    if (data[0] & 1)
        state.mode = SimDeviceState::Mode::Update;
    SimDeviceModel model(settings, state);

    std::size_t start = 1;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] != 0xF7 && i + 1 != size)
            continue;
        const uchar* message = data + start;
        const int length = int(i + 1 - start);
        start = i + 1;

        ParsedRequest request;
        QString why;
        if (!parseRequest(message, length, &request, &why) && why.isEmpty())
            std::abort(); // a refusal names what is wrong
        SimModelOutput out;
        model.handleMessage(message, length, &out);
        checkReplies(out);
    }
    return 0;
}

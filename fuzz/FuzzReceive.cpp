// The receive path: bytes in fragments through the port observer, cut into messages by the
// receive thread, routed by the dispatcher to both codecs and every decoder. Checks that every
// message the cut rules allow arrives once and whole, that the partial message never
// outgrows its cap, and that every text a decoder hands on is 7-bit and shown as printable ASCII.
#include "messages/DeviceText.h"
#include "messages/MessageSink.h"
#include "messages/ReplyDecoders.h"
#include "transport/MidiReceiveThread.h"
#include "transport/ReceiveDispatcher.h"
#include "transport/UsbBulkPortObserver.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {

constexpr std::uint8_t kStart = 0xF0;
constexpr std::uint8_t kEnd = 0xF7;

// A decoded text field: 7-bit, cut at its first NUL, and shown without any control.
void checkText(const QString& text, int field)
{
    if (text.size() > field)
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

void checkVersions(const QList<VersionRecord>& versions)
{
    for (const VersionRecord& r : versions) {
        checkText(r.areaName, 8);
        checkText(r.version, 8);
    }
}

class DecodingSink : public MessageSink {
public:
    bool sendMessage(const std::vector<uchar>&) override { return true; }
    void onReply(int cmdId, const uchar* data, int length) override
    {
        quint8 status = 0;
        QList<VersionRecord> versions;
        bool wellFormed = false;
        decodeReply(cmdId, data, length, &status, &versions, &wellFormed);
        checkVersions(versions);
        QString model;
        quint16 value = 0;
        quint32 size32 = 0;
        quint8 checksum = 0;
        decodeModelNameReply(data, length, &status, &model);
        checkText(model, 16);
        decodeVersionNumberReply(data, length, &status, &versions);
        checkVersions(versions);
        decodeUpdateModeEntryReply(data, length, &status);
        decodeSectorReply(data, length, &status, &value);
        decodeChecksumNotifyReply(data, length, &status);
        decodeUpdateAreaStatusReply(data, length, &status, &value, &size32, &checksum);
        decodeMetaDataReply(data, length, &status);
        decodeUpdateDataReply(data, length, &status, &value);
    }
};

class CountingDispatcher : public ReceiveDispatcher {
public:
    explicit CountingDispatcher(MessageSink* sink) : ReceiveDispatcher(sink) {}
    bool dispatch(const uchar* data, int length) override
    {
        if (length < 2 || length > MidiReceiveThread::kMaxMessageLength || data[0] != kStart
            || data[length - 1] != kEnd)
            std::abort(); // only whole messages within the cap leave the receive thread
        const bool result = ReceiveDispatcher::dispatch(data, length);
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            ++m_count;
        }
        m_changed.notify_all();
        return result;
    }
    // False when the count was not reached in time: the path hangs.
    bool waitFor(long count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_count >= count; })
            && m_count == count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    long m_count = 0;
};

// The cut rules written out: a message runs from an F0 to the next F7 with no F0 between,
// and is dropped when it would grow past the cap.
struct ReferenceCutter {
    long partial = 0; // bytes of the unfinished message; 0: outside one
    bool runaway = false;
    long complete = 0;
    void feed(std::uint8_t b)
    {
        if (b == kStart) {
            partial = 1;
            runaway = false;
        } else if (partial == 0 || runaway) {
        } else if (partial >= MidiReceiveThread::kMaxMessageLength) {
            runaway = true;
            partial = 0;
        } else {
            ++partial;
            if (b == kEnd) {
                ++complete;
                partial = 0;
            }
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes give the fragment sizes the driver delivers (at most 2047 bytes, so
    // one fragment never holds more messages than the queue takes).
    const std::size_t sizes[2] = {1u + (data[0] & 0x7Fu) * 16u, 1u + data[1] % 64u};
    data += 2;
    size -= 2;

    DecodingSink sink;
    auto* dispatcher = new CountingDispatcher(&sink);
    auto* observer = new UsbBulkPortObserver();
    observer->createReceiveThread(std::unique_ptr<ReceiveDispatcher>(dispatcher));
    ReferenceCutter reference;
    std::size_t at = 0;
    for (int n = 0; at < size; ++n) {
        const std::size_t length = std::min(sizes[n % 2], size - at);
        std::vector<std::uint8_t> fragment(data + at, data + at + length); // the driver's own buffer
        kxusb::UsbReceivedBlock block{std::uint32_t(length), fragment.data()};
        if (observer->onPortEvent(0, kxusb::kPortEventReceived, &block, nullptr) != kxcom::S_OK)
            std::abort();
        for (std::size_t i = 0; i < length; ++i)
            reference.feed(data[at + i]);
        at += length;
        if (!dispatcher->waitFor(reference.complete))
            std::abort();
        if (observer->receiveThread()->partialLength() > MidiReceiveThread::kMaxMessageLength)
            std::abort();
    }
    observer->Release(); // stops the receive thread; the dispatcher goes with it
    return 0;
}

/*
 * Turns a timed text capture of traffic to and from a device into events and timing figures for an
 * update. readCaptureEvents parses each line into a direction, a microsecond timestamp and hex
 * bytes, then reassembles the bytes into messages per direction. It labels each event with the
 * command of its first recognised message: requests are parsed directly, and replies go through a
 * dispatcher whose sink records the reply's command. analyseUpdate then totals the waits after
 * entry and restart, the flash round trips and the data sectors. It compares the sectors' measured
 * time with an ideal host modelled frame by frame on the given link speed.
 */
#include "bench/CaptureTimeline.h"

#include "drivers/sim/SysexStreamSplitter.h"
#include "messages/CommandIds.h"
#include "messages/DeviceProtocol.h"
#include "messages/MessageSink.h"
#include "transport/ReceiveDispatcher.h"

#include <QList>

#include <algorithm>

namespace {

// Remembers which command the dispatcher recognised a reply as.
class ReplyKind : public MessageSink {
public:
    bool sendMessage(const std::vector<uchar>&) override { return false; }
    void onReply(int cmdId, const uchar*, int) override { last = cmdId; }
    int last = 0;
};

bool parseLine(const QByteArray& line, CaptureEvent* event, std::vector<uchar>* bytes)
{
    // A line is '>' (to the device) or '<' (to the host), then two-digit hex bytes, then "
    // @seconds.micros" with exactly six fractional digits. For example, "> F0 01 @12.000250" gives
    // micros 12000250.
    const int at = line.lastIndexOf(" @");
    if (line.size() < 2 || (line[0] != '>' && line[0] != '<') || at < 0)
        return false;
    const QList<QByteArray> time = line.mid(at + 2).split('.');
    bool secondsOk = false, microsOk = false;
    if (time.size() != 2 || time[1].size() != 6)
        return false;
    event->micros = time[0].toLongLong(&secondsOk) * 1000000 + time[1].toLongLong(&microsOk);
    event->toDevice = line[0] == '>';
    bytes->clear();
    for (const QByteArray& hex : line.mid(1, at - 1).split(' ')) {
        if (hex.isEmpty())
            continue;
        bool ok = false;
        const uint v = hex.toUInt(&ok, 16);
        if (!ok || hex.size() != 2)
            return false;
        bytes->push_back(uchar(v));
    }
    event->bytes = int(bytes->size());
    return secondsOk && microsOk;
}

std::int64_t frameMicros(LinkSpeed link)
{
    // Frame lengths are 1000 µs at full speed and 125 µs at high speed; any other speed gets 0,
    // which turns the frame model off.
    return link == LinkSpeed::Full ? 1000 : link == LinkSpeed::High ? 125 : 0;
}

std::int64_t bytesPerFrame(LinkSpeed link)
{
    return link == LinkSpeed::Full ? 19 * 64 : 13 * 512;
}

// When a transfer ready at ready has crossed the link: it starts at the first frame boundary
// after ready and after the previous transfer in its direction.
std::int64_t crossed(LinkSpeed link, std::int64_t ready, std::int64_t busyUntil, int bytes)
{
    const std::int64_t frame = frameMicros(link);
    if (frame == 0)
        return ready;
    // The start is always the next frame boundary after ready. For example, with 125 µs frames,
    // ready 300 and busyUntil 0 give a start of 375, and a 700-byte transfer fits one frame, so it
    // has crossed at 500.
    const std::int64_t start = std::max((ready / frame + 1) * frame, busyUntil);
    const std::int64_t frames = std::max<std::int64_t>(1, (bytes + bytesPerFrame(link) - 1) / bytesPerFrame(link));
    return start + frames * frame;
}

double percentile(std::vector<std::int64_t> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Uses the nearest rank with rounding. For 5 values and p 0.99, 3.96 + 0.5 truncates to index
    // 4, the largest value; empty input gives 0.
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return double(values[index]);
}

bool isFlashCommand(int cmdId)
{
    return cmdId == eCmd_SectorEraseAndUpdate || cmdId == eCmd_SectorErase || cmdId == eCmd_SectorUpdate;
}

} // namespace

bool readCaptureEvents(const QByteArray& text, std::vector<CaptureEvent>* events, QString* error)
{
    events->clear();
    SysexStreamSplitter toDevice;
    SysexStreamSplitter toHost;
    ReplyKind kind;
    ReceiveDispatcher dispatcher(&kind);
    int number = 0;
    std::vector<uchar> bytes;
    // Blank lines are counted too, so an error names the line's place in the text.
    for (const QByteArray& raw : text.split('\n')) {
        ++number;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        CaptureEvent event;
        if (!parseLine(line, &event, &bytes)) {
            *error = QStringLiteral("capture line %1 is not a timed capture line").arg(number);
            return false;
        }
        std::vector<std::vector<uchar>> messages;
        (event.toDevice ? toDevice : toHost).feed(bytes.data(), int(bytes.size()), &messages);
        for (const std::vector<uchar>& m : messages) {
            if (event.toDevice) {
                ParsedRequest request;
                if (parseRequest(m.data(), int(m.size()), &request))
                    event.cmdId = request.cmdId;
            } else {
                // The reset makes a reply the dispatcher does not recognise leave 0 instead of the
                // previous reply's command.
                kind.last = 0;
                dispatcher.dispatch(m.data(), int(m.size()));
                event.cmdId = kind.last;
            }
            if (event.cmdId != 0)
                break;
        }
        events->push_back(event);
    }
    return true;
}

UpdateFigures analyseUpdate(const std::vector<CaptureEvent>& events, LinkSpeed link)
{
    UpdateFigures f;
    if (events.empty())
        return f;
    std::int64_t first = events.front().micros, last = first;
    for (const CaptureEvent& e : events) {
        first = std::min(first, e.micros);
        last = std::max(last, e.micros);
    }
    // Uses the earliest and latest timestamps rather than the first and last lines, so
    // out-of-order lines still give the full span.
    f.totalMs = double(last - first) / 1000.0;

    std::int64_t waits = 0, flash = 0, transfer = 0, floor = 0;
    std::vector<std::int64_t> cycles;
    std::vector<std::int64_t> answerToNext;
    for (size_t i = 0; i < events.size(); ++i) {
        const CaptureEvent& e = events[i];
        if (!e.toDevice)
            continue;
        // Entry and restart: the device leaves the bus; the host polls until it can ask again.
        if (e.cmdId == eCmd_UpdateModeEntry || e.cmdId == eCmd_Restart) {
            // The wait runs from the entry or restart request to the next request sent to the
            // device.
            for (size_t j = i + 1; j < events.size(); ++j)
                if (events[j].toDevice) {
                    waits += events[j].micros - e.micros;
                    break;
                }
        }
        if (isFlashCommand(e.cmdId)) {
            for (size_t j = i + 1; j < events.size(); ++j)
                if (!events[j].toDevice && events[j].cmdId == e.cmdId) {
                    flash += events[j].micros - e.micros;
                    break;
                }
        }
    }

    // Sectors: from the settings answer through the last data block answer before the status.
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].toDevice || events[i].cmdId != eCmd_UpdateAreaSetting)
            continue;
        const std::int64_t start = events[i].micros;
        std::int64_t end = start;
        std::int64_t busy[2] = {start, start};
        std::int64_t now = start; // the ideal host's clock
        std::int64_t previousRequest = -1;
        std::int64_t previousAnswer = -1;
        int pendingRequestBytes = -1;
        size_t j = i + 1;
        for (; j < events.size(); ++j) {
            const CaptureEvent& e = events[j];
            // A sector ends at the first event, in either direction, that is not a data transmit.
            if (e.cmdId != eCmd_UpdateDataTransmit)
                break;
            if (e.toDevice) {
                ++f.blocks;
                if (previousRequest >= 0)
                    cycles.push_back(e.micros - previousRequest);
                if (previousAnswer >= 0)
                    answerToNext.push_back(e.micros - previousAnswer);
                previousRequest = e.micros;
                previousAnswer = -1;
                pendingRequestBytes = e.bytes;
            } else if (pendingRequestBytes >= 0) {
                // the request leaves at once, the device answers as soon as it has it
                busy[0] = crossed(link, now, busy[0], pendingRequestBytes);
                busy[1] = crossed(link, busy[0], busy[1], e.bytes);
                now = busy[1];
                // end is the last answered block, so a trailing unanswered request adds no time.
                end = e.micros;
                previousAnswer = e.micros;
                pendingRequestBytes = -1;
            }
        }
        if (end > start) {
            transfer += end - start;
            // floor is the ideal host's time for the same blocks, each request sent the moment the
            // previous answer has crossed.
            floor += now - start;
        }
        i = j - 1;
    }
    f.waitsMs = double(waits) / 1000.0;
    f.flashMs = double(flash) / 1000.0;
    f.transferMs = double(transfer) / 1000.0;
    f.floorMs = double(floor) / 1000.0;
    // The ratio is 0 when there is no frame model or no answered block, because floor then stays
    // 0.
    f.ratio = floor > 0 ? double(transfer) / double(floor) : 0.0;
    f.cycleMedianUs = percentile(cycles, 0.5);
    f.cycleP99Us = percentile(cycles, 0.99);
    f.answerToNextMedianUs = percentile(answerToNext, 0.5);
    return f;
}

/*
 * Recorders push Pending lines onto a lock-free stack, newest first. A writer thread, started by
 * the first open and kept across reopens, takes the whole stack with one exchange, puts it back in
 * recording order, then formats and appends it in chunks while holding m_fileMutex. Between
 * batches the writer sleeps on m_work: either for the write interval, or until a record clears
 * m_writerAsleep. close stops and joins the writer, then runs a last writePending itself, so
 * queued lines still reach the file.
 */
#include "drivers/sim/SimCapture.h"

#include "drivers/sim/SimFileOpen.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#ifdef __linux__
#include <sched.h>
#endif

namespace {

// Lines collected per write while a transfer runs, and the backlog past which the writer stops
// giving way to everything else.
constexpr std::chrono::milliseconds kWriteInterval{2};
// Measured in raw recorded bytes, not formatted text.
constexpr std::int64_t kBacklogBytes = 8 * 1024 * 1024;

void setIdlePolicy(bool idle)
{
#ifdef __linux__
    sched_param param{};
    // Pid 0 names the calling thread, so only the writer changes policy; the result is not
    // checked.
    sched_setscheduler(0, idle ? SCHED_IDLE : SCHED_OTHER, &param);
#else
    (void)idle;
#endif
}

} // namespace

SimCapture::~SimCapture()
{
    close();
}

bool SimCapture::open(const QString& path, QString* error, Clock::time_point epoch)
{
    std::lock_guard<std::mutex> fileGuard(m_fileMutex);
    // Cleared first, so records made during a reopen are dropped. Lines still queued for an
    // earlier file are thrown away, not written.
    m_open.store(false);
    freeLines(m_pending.exchange(nullptr));
    m_pendingBytes.store(0);
    if (m_file.isOpen())
        m_file.close();
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("KX40T_SIM_CAPTURE: cannot open \"%1\" for appending: %2").arg(path, why);
        return false;
    };
    QString why;
    const int fd = openRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, 0644, &why);
    if (fd < 0)
        return fail(why);
    // When QFile does not take the descriptor, it is closed here.
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(m_file.errorString());
    }
    m_path = path;
    // Stored before m_open becomes true, so a record that sees the capture open also uses the new
    // epoch.
    m_epoch.store(epoch.time_since_epoch().count());
    m_open.store(true);
    // A join leaves the thread not joinable, so a reopen after close starts a new writer.
    if (!m_writer.joinable())
        startWriter();
    return true;
}

void SimCapture::close()
{
    // The writer is joined first, so the final writePending is the only one running.
    stopWriter();
    writePending();
    std::lock_guard<std::mutex> fileGuard(m_fileMutex);
    m_open.store(false);
    freeLines(m_pending.exchange(nullptr));
    m_pendingBytes.store(0);
    if (m_file.isOpen())
        m_file.close();
}

bool SimCapture::isOpen() const
{
    return m_open.load();
}

void SimCapture::freeLines(Pending* lines)
{
    while (lines) {
        Pending* next = lines->next;
        delete lines;
        lines = next;
    }
}

void SimCapture::startWriter()
{
    {
        std::lock_guard<std::mutex> guard(m_sleepMutex);
        // Reset under m_sleepMutex, where the writer reads it, so a stop made earlier does not end
        // the new writer at once.
        m_stopWriter = false;
    }
    m_writerAsleep.store(false);
    m_writer = std::thread([this] { writerLoop(); });
}

void SimCapture::stopWriter()
{
    {
        std::lock_guard<std::mutex> guard(m_sleepMutex);
        m_stopWriter = true;
    }
    m_work.notify_all();
    if (m_writer.joinable())
        m_writer.join();
}

void SimCapture::writerLoop()
{
    setIdlePolicy(true);
    bool idlePolicy = true;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_sleepMutex);
            if (m_stopWriter)
                return;
            // The flag is set under the lock and the queue is checked again. A record that pushed
            // earlier is caught by that second check; one that pushes later sees the flag, clears
            // it and notifies, which ends the wait through its predicate.
            if (m_pending.load() == nullptr) {
                // A record after this point sees the flag and wakes the writer.
                m_writerAsleep.store(true);
                if (m_pending.load() == nullptr)
                    m_work.wait(lock, [this] { return m_stopWriter || !m_writerAsleep.load(); });
                // Loops back to check for stop and for lines again.
                m_writerAsleep.store(false);
                continue;
            }
        }
        const bool backlog = m_pendingBytes.load() > kBacklogBytes;
        // The policy changes only when the backlog state flips: above 8 MiB queued the writer
        // returns to normal scheduling, and once at or below that it goes back to idle.
        if (backlog == idlePolicy) {
            idlePolicy = !backlog;
            setIdlePolicy(idlePolicy);
        }
        writePending();
        std::unique_lock<std::mutex> lock(m_sleepMutex);
        // Sleeps up to kWriteInterval even when more is queued, so about 2 ms of lines go out
        // together; only a stop cuts the sleep short.
        m_work.wait_for(lock, kWriteInterval, [this] { return m_stopWriter; });
    }
}

QByteArray SimCapture::formatLine(char direction, const uchar* data, int length, std::int64_t micros)
{
    static const char kHex[] = "0123456789ABCDEF";
    // A negative length counts as no bytes, and a negative time counts as 0. 4021 µs gives
    // "0.004021".
    const int count = std::max(length, 0);
    micros = std::max<std::int64_t>(micros, 0);
    const QByteArray time = QByteArray::number(qint64(micros / 1000000)) + '.'
                            + QByteArray::number(qint64(micros % 1000000)).rightJustified(6, '0');
    // Direction, three characters per byte, " @", the time and a newline. Two bytes F0 7E at 4021
    // µs give 1 + 6 + 2 + 8 + 1 = 18 characters: ">  F0 7E @0.004021" without the doubled blank.
    QByteArray line(1 + 3 * count + 2 + time.size() + 1, Qt::Uninitialized);
    char* out = line.data();
    *out++ = direction;
    for (int i = 0; i < count; ++i) {
        *out++ = ' ';
        *out++ = kHex[data[i] >> 4];
        *out++ = kHex[data[i] & 0x0F];
    }
    *out++ = ' ';
    *out++ = '@';
    out = std::copy(time.begin(), time.end(), out);
    *out = '\n';
    return line;
}

void SimCapture::record(char direction, const uchar* data, int length, Clock::time_point finished)
{
    // Nothing is queued while the capture is closed.
    if (!m_open.load())
        return;
    auto* line = new Pending;
    line->direction = direction;
    line->micros = std::chrono::duration_cast<std::chrono::microseconds>(
                       finished - Clock::time_point(Clock::duration(m_epoch.load())))
                       .count();
    if (length > 0)
        line->bytes.assign(data, data + length);
    // Added before the push, so the writer never subtracts bytes that were not yet counted.
    m_pendingBytes.fetch_add(length > 0 ? length : 0);
    line->next = m_pending.load(std::memory_order_relaxed);
    // A failed exchange reloads line->next with the current head, so the retry links onto whatever
    // was pushed meanwhile.
    while (!m_pending.compare_exchange_weak(line->next, line))
        ;
    // The plain load skips the write while the writer is awake, and the exchange lets only one
    // recorder notify for each sleep. Taking m_sleepMutex first means the writer has either not
    // yet checked its predicate, and so sees the cleared flag, or is already waiting and gets the
    // notification.
    if (m_writerAsleep.load() && m_writerAsleep.exchange(false)) {
        std::lock_guard<std::mutex> guard(m_sleepMutex);
        m_work.notify_one();
    }
}

void SimCapture::writePending()
{
    // One writer at a time, so lines reach the file in the order they were recorded.
    std::lock_guard<std::mutex> fileGuard(m_fileMutex);
    if (!m_open.load())
        return;
    // Takes the whole list at once; lines recorded later start a fresh list for the next pass.
    Pending* newestFirst = m_pending.exchange(nullptr);
    if (!newestFirst)
        return;
    std::vector<Pending*> batch;
    std::int64_t taken = 0;
    for (Pending* p = newestFirst; p; p = p->next) {
        batch.push_back(p);
        taken += std::int64_t(p->bytes.size());
    }
    // The stack holds newest first, so reversing restores recording order.
    std::reverse(batch.begin(), batch.end());
    // In pieces of about kChunk bytes, so a long backlog needs little memory and no single
    // write keeps the processor for long.
    constexpr qsizetype kChunk = 16 * 1024;
    QByteArray text;
    bool failed = false;
    // Stops writing at the first failed write. The rest of the batch is still counted off and
    // freed below, not retried.
    for (size_t i = 0; i < batch.size() && !failed; ++i) {
        const Pending& p = *batch[i];
        text += formatLine(p.direction, p.bytes.data(), int(p.bytes.size()), p.micros);
        // A piece is written once it reaches 16 KiB, or at the batch's last line.
        if (text.size() >= kChunk || i + 1 == batch.size()) {
            failed = m_file.write(text) != text.size();
            text.resize(0); // keeps the buffer for the next piece
        }
    }
    m_pendingBytes.fetch_sub(taken);
    freeLines(newestFirst);
    // At most one warning per batch, with Qt's error text.
    if (failed || !m_file.flush())
        qWarning("KX40T_SIM_CAPTURE: writing \"%s\" failed: %s", qPrintable(m_path),
                 qPrintable(m_file.errorString()));
}

#include "drivers/sim/SimCapture.h"

#include <algorithm>

#ifdef __linux__
#include <sched.h>
#endif

namespace {

// Lines collected per write while a transfer runs, and the backlog past which the writer stops
// giving way to everything else.
constexpr std::chrono::milliseconds kWriteInterval{2};
constexpr std::int64_t kBacklogBytes = 8 * 1024 * 1024;

void setIdlePolicy(bool idle)
{
#ifdef __linux__
    sched_param param{};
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
    std::lock_guard<std::mutex> guard(m_mutex);
    m_pending.clear();
    m_open = false;
    if (m_file.isOpen())
        m_file.close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = QStringLiteral("KX40T_SIM_CAPTURE: cannot open \"%1\" for appending: %2")
                         .arg(path, m_file.errorString());
        return false;
    }
    m_epoch = epoch;
    m_open = true;
    if (!m_writer.joinable())
        startWriter();
    return true;
}

void SimCapture::close()
{
    stopWriter();
    writePending();
    std::lock_guard<std::mutex> fileGuard(m_fileMutex);
    std::lock_guard<std::mutex> guard(m_mutex);
    m_open = false;
    m_pending.clear();
    m_pendingBytes = 0;
    if (m_file.isOpen())
        m_file.close();
}

void SimCapture::startWriter()
{
    m_stopWriter = false;
    m_writerAwake = false;
    m_writer = std::thread([this] { writerLoop(); });
}

void SimCapture::stopWriter()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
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
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopWriter) {
        if (m_pending.empty()) {
            m_writerAwake = false;
            m_work.wait(lock, [this] { return m_stopWriter || !m_pending.empty(); });
            continue;
        }
        const bool backlog = m_pendingBytes > kBacklogBytes;
        lock.unlock();
        if (backlog == idlePolicy) {
            idlePolicy = !backlog;
            setIdlePolicy(idlePolicy);
        }
        writePending();
        lock.lock();
        m_work.wait_for(lock, kWriteInterval, [this] { return m_stopWriter; });
    }
}

bool SimCapture::isOpen() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_open;
}

QByteArray SimCapture::formatLine(char direction, const uchar* data, int length, std::int64_t micros)
{
    static const char kHex[] = "0123456789ABCDEF";
    const int count = std::max(length, 0);
    micros = std::max<std::int64_t>(micros, 0);
    const QByteArray time = QByteArray::number(qint64(micros / 1000000)) + '.'
                            + QByteArray::number(qint64(micros % 1000000)).rightJustified(6, '0');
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
    std::unique_lock<std::mutex> guard(m_mutex);
    if (!m_open)
        return;
    Pending p;
    p.direction = direction;
    p.micros = std::chrono::duration_cast<std::chrono::microseconds>(finished - m_epoch).count();
    if (length > 0)
        p.bytes.assign(data, data + length);
    m_pendingBytes += length > 0 ? length : 0;
    m_pending.push_back(std::move(p));
    const bool wake = !m_writerAwake;
    m_writerAwake = true;
    guard.unlock();
    if (wake)
        m_work.notify_one();
}

bool SimCapture::hasPending() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return !m_pending.empty();
}

void SimCapture::writePending()
{
    // One writer at a time, so lines reach the file in the order they were recorded.
    std::lock_guard<std::mutex> fileGuard(m_fileMutex);
    std::vector<Pending> batch;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_pending.empty() || !m_open)
            return;
        batch.swap(m_pending);
        m_pendingBytes = 0;
    }
    // In pieces of about kChunk bytes, so a long backlog needs little memory and no single
    // write keeps the processor for long.
    constexpr qsizetype kChunk = 64 * 1024;
    QByteArray text;
    bool failed = false;
    for (size_t i = 0; i < batch.size() && !failed; ++i) {
        const Pending& p = batch[i];
        text += formatLine(p.direction, p.bytes.data(), int(p.bytes.size()), p.micros);
        if (text.size() >= kChunk || i + 1 == batch.size()) {
            failed = m_file.write(text) != text.size();
            text.resize(0); // keeps the buffer for the next piece
        }
    }
    if (failed || !m_file.flush())
        qWarning("KX40T_SIM_CAPTURE: writing \"%s\" failed: %s", qPrintable(m_file.fileName()),
                 qPrintable(m_file.errorString()));
}

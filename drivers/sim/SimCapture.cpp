#include "drivers/sim/SimCapture.h"

#include <algorithm>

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
    return true;
}

void SimCapture::close()
{
    writePending();
    std::lock_guard<std::mutex> fileGuard(m_fileMutex);
    std::lock_guard<std::mutex> guard(m_mutex);
    m_open = false;
    m_pending.clear();
    m_file.close();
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
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_open)
        return;
    Pending p;
    p.direction = direction;
    p.micros = std::chrono::duration_cast<std::chrono::microseconds>(finished - m_epoch).count();
    if (length > 0)
        p.bytes.assign(data, data + length);
    m_pending.push_back(std::move(p));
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
    }
    QByteArray text;
    for (const Pending& p : batch)
        text += formatLine(p.direction, p.bytes.data(), int(p.bytes.size()), p.micros);
    if (m_file.write(text) != text.size() || !m_file.flush())
        qWarning("KX40T_SIM_CAPTURE: writing \"%s\" failed: %s", qPrintable(m_file.fileName()),
                 qPrintable(m_file.errorString()));
}
